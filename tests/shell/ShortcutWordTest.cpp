/*
 * Checks the conversion between a key sequence and a single integer word, in which modifier bits
 * are added to a key code, such as Ctrl + 'Q' = 16384 + 81 = 16465. Each listed pair must convert
 * both ways, and keys or words with no counterpart must give 0 or an empty sequence.
 */
#include "widgets/ShortcutWord.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    QKeyCombination key;
    int word;
};
constexpr int Ctrl = 16384, Shift = 8192, Alt = 32768;
} // namespace

TEST(ShortcutWord, ConvertsBothWays) {
    const Case cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Q), 16465},
        {QKeyCombination(Qt::NoModifier, Qt::Key_F4), 0x73},
        {QKeyCombination(Qt::AltModifier, Qt::Key_F12), Alt + 0x7B},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A), Ctrl + Shift + 'A'},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_7), Ctrl + Alt + '7'},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), Shift + 0x2E},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Space), Ctrl + 0x20},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Semicolon), Ctrl + 0xBA},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_BracketRight), Ctrl + 0xDD},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Down), 0x28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        EXPECT_EQ(ShortcutToWord(QKeySequence(c.key)), c.word);
        EXPECT_EQ(WordToShortcut(c.word), QKeySequence(c.key));
    }
}

TEST(ShortcutWord, KeysWithoutAWordGiveNothing) {
    EXPECT_EQ(ShortcutToWord(QKeySequence()), 0);
    EXPECT_EQ(ShortcutToWord(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0))),
              0);
    // Only the first key of a longer sequence makes the word.
    EXPECT_EQ(ShortcutToWord(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q),
                                          QKeyCombination(Qt::NoModifier, Qt::Key_X))),
              16465);
    // None of these decodes: zero, a negative word, a code with no key, a modifier with no key,
    // and 70000, which is above the largest sum of all three bits plus one byte (57599).
    for (int word : {0, -5, Ctrl + 0xFF, Ctrl, 70000})
        EXPECT_TRUE(WordToShortcut(word).isEmpty()) << word;
}
