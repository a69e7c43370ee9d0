/*
 * Converts between Qt key combinations and a packed integer word. The low byte holds a virtual-key
 * code and each modifier adds a fixed higher bit. VirtualKey and QtKey map in opposite directions.
 * Letters and digits share their codes, function keys are an offset range, and every other
 * supported key is looked up in kSpecialKeys in either direction. Keys outside these sets convert
 * to 0 or to an empty sequence.
 */
#include "widgets/ShortcutWord.h"

#include <utility>

namespace {
// These are bits 13, 14 and 15. The key code stays below 256, so adding a flag is the same as
// setting its bit.
constexpr int kShift = 8192;
constexpr int kCtrl = 16384;
constexpr int kAlt = 32768;

// Keys whose virtual-key code is not their Qt code.
constexpr std::pair<int, Qt::Key> kSpecialKeys[] = {
    {0x08, Qt::Key_Backspace},    {0x09, Qt::Key_Tab},         {0x0D, Qt::Key_Return},
    {0x13, Qt::Key_Pause},        {0x1B, Qt::Key_Escape},      {0x20, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},       {0x22, Qt::Key_PageDown},    {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},         {0x25, Qt::Key_Left},        {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},        {0x28, Qt::Key_Down},        {0x2C, Qt::Key_Print},
    {0x2D, Qt::Key_Insert},       {0x2E, Qt::Key_Delete},      {0x6A, Qt::Key_multiply},
    {0xBA, Qt::Key_Semicolon},    {0xBB, Qt::Key_Equal},       {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},        {0xBE, Qt::Key_Period},      {0xBF, Qt::Key_Slash},
    {0xC0, Qt::Key_QuoteLeft},    {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash},
    {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

int VirtualKey(Qt::Key key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // same codes in both worlds
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    // Enter and Return share 0x0D, so converting back always yields Return.
    if (key == Qt::Key_Enter)
        return 0x0D;
    for (const auto& [vk, qt] : kSpecialKeys)
        if (qt == key)
            return vk;
    return 0;
}

Qt::Key QtKey(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return Qt::Key(vk);
    // 0x70 to 0x87 is 24 codes, F1 to F24.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key(Qt::Key_F1 + (vk - 0x70));
    for (const auto& [code, qt] : kSpecialKeys)
        if (code == vk)
            return qt;
    return Qt::Key_unknown;
}
} // namespace

int ShortcutToWord(const QKeySequence& shortcut) {
    if (shortcut.isEmpty())
        return 0;
    const QKeyCombination combo = shortcut[0];
    const int vk = VirtualKey(combo.key());
    // A key with no code gives 0, the same word as an empty sequence.
    if (vk == 0)
        return 0;
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    int word = vk;
    if (mods & Qt::ControlModifier)
        word += kCtrl;
    if (mods & Qt::ShiftModifier)
        word += kShift;
    if (mods & Qt::AltModifier)
        word += kAlt;
    return word;
}

QKeySequence WordToShortcut(int word) {
    // Bits 8 to 12 are not read, so a word with them set still converts from its key byte and
    // modifier bits.
    if (word <= 0 || word > 0xFFFF)
        return {};
    // Example: 16465 & 0xFF is 81, 'Q', and 16465 includes 16384, so the result is Ctrl+Q.
    const Qt::Key key = QtKey(word & 0xFF);
    if (key == Qt::Key_unknown)
        return {};
    Qt::KeyboardModifiers mods;
    if (word & kCtrl)
        mods |= Qt::ControlModifier;
    if (word & kShift)
        mods |= Qt::ShiftModifier;
    if (word & kAlt)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, key));
}
