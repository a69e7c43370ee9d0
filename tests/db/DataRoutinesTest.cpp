/*
 * Tests the free functions of DataRoutines: next-number generation, number and text helpers, date
 * parsing, elapsed-time text, lookups with bound values, random field names, temporary folders,
 * prompts routed through a scripted prompter, and version text. The RoutinesTest fixture prepares
 * the database before each test and closes the connection after it. The other suites need no
 * connection; they use a TempAppDir or a PrompterGuard where the code touches files or asks
 * questions.
 */
#include "core/DataRoutines.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class RoutinesTest : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }
    // dir is constructed with the fixture, before SetUp runs.
    TempAppDir dir;
};

TEST_F(RoutinesTest, GetNextNoCountsOnFromTheGreatestNumber) {
    struct Case {
        QStringList numbers;
        QString prefix;
        QString expected;
    };
    // With no rows the result is empty. "abc" sorts above "12" as text and is not a number, so
    // that case is empty rather than "13". Widths are kept, as "000000000099" becomes
    // "000000000100", and only carrying past all nines grows the number. Spaces around "  41 " are
    // ignored. With prefix "1", 15 is the greatest match and gives "16".
    const Case cases[] = {
        {{}, "", ""},
        {{"abc", "12"}, "", ""},
        {{"000000000099", "000000000007"}, "", "000000000100"},
        {{"998", "999"}, "", "1000"},
        {{"0099"}, "", "0100"},
        {{"AB001", "ab7", "CD999", "999"}, "AB", ""},
        {{"15", "9", "2"}, "1", "16"},
        {{"x'y1"}, "x'y", ""},
        {{"  41 "}, "", "42"},
    };
    for (const Case& c : cases) {
        ExecSQL("delete from expressList");
        for (const QString& n : c.numbers)
            ExecSQLParams("insert into expressList(FNo) values (?)", {n});
        EXPECT_EQ(GetNextNo("expressList", "FNo", {}, c.prefix), c.expected)
            << c.numbers.join(',').toStdString() << " / " << c.prefix.toStdString();
    }
    ExecSQL("delete from expressList");
    ExecSQL("insert into expressList(FNo, shipType) values ('5', 1), ('8', 2), ('17', 1), "
            "('19', 2)");
    // Text order: '5' is the greatest of shipType 1.
    EXPECT_EQ(GetNextNo("expressList", "FNo", SqlCondition("and shipType=?", {1}), ""), "6");
    // The prefix's values come first, the condition's after them.
    EXPECT_EQ(GetNextNo("expressList", "FNo", SqlCondition("and shipType=?", {1}), "1"), "18");
    // Of shipType 2, only '19' starts with "1", so the next number is "20"; for shipType 1, '17'
    // gave "18".
    EXPECT_EQ(GetNextNo("expressList", "FNo", SqlCondition("and shipType=?", {2}), "1"), "20");
}

TEST(TextRoutinesTest, NumbersAndPadding) {
    // Leading zeros keep the width, and the sign is kept, so -5 becomes -4.
    const std::pair<QString, QString> inc[] = {
        {"0099", "0100"},
        {"999", "1000"},
        {"0", "1"},
        {"-5", "-4"},
        {"000000000000", "000000000001"},
    };
    for (const auto& [in, out] : inc)
        EXPECT_EQ(IncNumStr(in), out) << in.toStdString();
    // Non-digits and the largest qint64 throw AppError rather than wrap.
    EXPECT_THROW(IncNumStr("12a"), AppError);
    EXPECT_THROW(IncNumStr("9223372036854775807"), AppError);

    // Shorter text is padded on the left; longer text is cut to its first width characters, and
    // width 0 gives an empty string.
    EXPECT_EQ(PadLeft("7", 4, '0'), "0007");
    EXPECT_EQ(PadLeft("123456", 4, '0'), "1234");
    EXPECT_EQ(PadLeft("ab", 0, '0'), "");

    // Surrounding spaces are trimmed. Empty, decimal and mixed text fail, and so does anything
    // outside qint64: 20 digits fail while the qint64 maximum passes.
    const std::pair<QString, bool> ints[] = {
        {" 42 ", true},
        {"-7", true},
        {"", false},
        {"  ", false},
        {"4.2", false},
        {"12a", false},
        {"99999999999999999999", false},
        {"9223372036854775807", true},
    };
    for (const auto& [text, ok] : ints)
        EXPECT_EQ(IsInteger(text), ok) << text.toStdString();
}

TEST(TextRoutinesTest, DatesAndElapsedTimes) {
    struct Case {
        QString text;
        QDateTime expected; // invalid = not a date
    };
    // Single-digit month, day and hour are accepted, with a space or a T before the time. An
    // impossible date or non-date text yields an invalid QDateTime when no fallback is given.
    const Case cases[] = {
        {"2024-3-5", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-3-5 7:08:09", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))},
        {"2024-03-05 17:08:09", QDateTime(QDate(2024, 3, 5), QTime(17, 8, 9))},
        {"2024-03-05T17:08:09", QDateTime(QDate(2024, 3, 5), QTime(17, 8, 9))},
        {"2024-2-30", {}},
        {"no date", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToDateTimeDef(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(IsDateTime(c.text), c.expected.isValid()) << c.text.toStdString();
    }
    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(StrToDateTimeDef("x", fallback), fallback);

    // The minutes, seconds and milliseconds fields are padded to 2, 2 and 3 digits. Minutes are
    // not wrapped into hours, so 6000000 ms shows 100 minutes.
    const std::pair<qint64, QString> elapsed[] = {
        {0, "00分00秒000毫秒"},
        {1234, "00分01秒234毫秒"},
        {61005, "01分01秒005毫秒"},
        {6000000, "100分00秒000毫秒"},
    };
    for (const auto& [ms, text] : elapsed)
        EXPECT_EQ(FormatElapsed(ms), text);

    // Every listed piece is removed regardless of case: both "FROM" and "from" go, then every
    // space.
    EXPECT_EQ(RemoveAllOf("Select * FROM t from", {"from", " "}), "Select*t");
}

TEST_F(RoutinesTest, LookupsBindValuesAndFollowTheDatabaseCase) {
    // The apostrophe is doubled only in this literal SQL; the lookups below bind their values.
    ExecSQL("insert into fromInfo(FName, fromCity, isDefault) values ('O''Brien', '北京', 1)");
    ExecSQL("insert into fromInfo(FName, fromCity) values ('Shop', '上海')");
    struct Exists {
        QString value;
        SqlCondition extra;
        bool expected;
    };
    // RecordExists matches with like and without regard to case, so "o'brien", "SHOP" and "sh%"
    // are found. Quoted text in either value is bound and matches nothing. The extra condition
    // narrows the match and binds its own values.
    const Exists exists[] = {
        {"o'brien", {}, true},
        {"SHOP", {}, true},
        {"sh%", {}, true},
        {"x' or '1'='1", {}, false},
        {"shop", SqlCondition("and isDefault=1"), false},
        {"%", SqlCondition("and fromCity=?", {"上海"}), true},
        {"o%", SqlCondition("and fromCity=?", {"上海"}), false},
        {"%", SqlCondition("and fromCity=?", {"x' or '1'='1"}), false},
    };
    for (const Exists& e : exists)
        EXPECT_EQ(RecordExists("fromInfo", "FName", e.value, e.extra), e.expected)
            << e.value.toStdString();

    // Table names match in any case. With true as the first argument, field names match only in
    // their exact case.
    EXPECT_TRUE(TableExists("FROMINFO"));
    EXPECT_FALSE(TableExists("nothing"));
    EXPECT_TRUE(FieldExists(true, "ppvchfmt", "FLayout"));
    EXPECT_FALSE(FieldExists(true, "ppvchfmt", "flayout"));
    EXPECT_FALSE(FieldExists(true, "nothing", "FLayout"));

    // The value is converted to the requested type. No matching row gives an empty string, 0 or
    // false rather than an error.
    EXPECT_EQ(GetFieldValue("FName", SqlCondition("= ?", {"shop"}), "fromCity", {}, "fromInfo",
                            QMetaType::QString),
              "上海");
    EXPECT_EQ(GetFieldValue("FName", SqlCondition("like ?", {"%"}), "top 1 isDefault",
                            SqlCondition("and fromCity=?", {"北京"}), "fromInfo", QMetaType::Int),
              1);
    // An empty key field selects over the whole table: two rows give max(ID)+1 = 3.
    EXPECT_EQ(GetFieldValue("", {}, "max(ID)+1", {}, "fromInfo", QMetaType::Int), 3);
    const SqlCondition none("= ?", {"none"});
    EXPECT_EQ(GetFieldValue("FName", none, "fromCity", {}, "fromInfo", QMetaType::QString),
              QString());
    EXPECT_EQ(GetFieldValue("FName", none, "ID", {}, "fromInfo", QMetaType::Int), 0);
    EXPECT_EQ(GetFieldValue("FName", none, "ID", {}, "fromInfo", QMetaType::Bool), false);
    // FDate, stored as text, comes back as a QDateTime when that type is asked for.
    ExecSQL("insert into expressList(FNo, FDate) values ('1', '2024-03-05 07:08:09')");
    EXPECT_EQ(GetFieldValue("", {}, "FDate", {}, "expressList", QMetaType::QDateTime),
              QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // An unknown column throws AppError instead of returning a default.
    EXPECT_THROW(GetFieldValue("", {}, "nope", {}, "fromInfo", QMetaType::Int), AppError);
    EXPECT_FALSE(IsQueryEmpty("select * from fromInfo where fromCity = ?", {"北京"}));
}

TEST_F(RoutinesTest, NewUserFieldNamesAreFreshLowerCaseNames) {
    // Each name is checked against the table's fields and then registered in customField, so the
    // twenty rounds keep adding to the names already taken.
    const QRegularExpression shape("^user_[a-y]{6}$");
    for (int i = 0; i < 20; ++i) {
        const QString name = NewUserFieldName("expressList", "user_");
        EXPECT_TRUE(shape.match(name).hasMatch()) << name.toStdString();
        EXPECT_FALSE(FieldExists(false, "expressList", name));
        ExecSQLParams("insert into customField(tableName, fieldName) values ('expressList', ?)",
                      {name});
    }
    const QString letters = RandomLetters(2000);
    EXPECT_EQ(letters.size(), 2000);
    EXPECT_TRUE(QRegularExpression("^[a-y]+$").match(letters).hasMatch());
}

TEST(FolderRoutinesTest, TempFoldersAreNewAndTreesGoAway) {
    TempAppDir dir;
    QStringList made;
    for (int i = 0; i < 5; ++i) {
        // Each folder is T plus seven digits with a trailing slash, exists on disk, and differs
        // from the ones before.
        const QString folder = MakeUniqueTempDir(TmpDir);
        EXPECT_TRUE(QRegularExpression("/T\\d{7}/$").match(folder).hasMatch())
            << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_FALSE(made.contains(folder));
        made << folder;
    }
    // A parent folder that does not exist throws AppError.
    EXPECT_THROW(MakeUniqueTempDir(dir.file("missing")), AppError);

    const QString root = made[0];
    QDir().mkpath(root + "a/b");
    // The tree holds a nested file, a dot file, a read-only file and a symbolic link to the test
    // folder. All must go, and the link is removed without emptying the folder it points to. A
    // second delete throws because the root is gone.
    for (const QString& f : {root + "x.txt", root + "a/b/y.txt", root + "a/.hidden"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(root + "x.txt", QFileDevice::ReadOwner);
    QFile outside(dir.file("keep.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    QFile::link(dir.path(), root + "a/link");
    DeleteDirTree(root);
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(dir.file("keep.txt"))); // links are not followed
    EXPECT_THROW(DeleteDirTree(root), AppError);
}

TEST(PromptRoutinesTest, QuestionsGoThroughThePrompter) {
    PrompterGuard prompter;
    prompter->answerYes();
    EXPECT_TRUE(AskDeleteConfirm());
    // The test expects answerYes to cover one question only, so this call gets No. A call without
    // text uses the default question.
    EXPECT_FALSE(AskDeleteConfirm("删除这张快递单吗？"));
    ASSERT_EQ(prompter->calls().size(), 2);
    EXPECT_EQ(prompter->calls()[0].text, "是否确认要执行删除操作？删除后将不可恢复！！！");
    EXPECT_EQ(prompter->calls()[0].caption, "询问");
    EXPECT_EQ(prompter->calls()[1].text, "删除这张快递单吗？");

    prompter->clear();
    SetRestartRequested(false);
    AskRestart("", false); // answered No
    EXPECT_FALSE(RestartRequested());
    prompter->answerYes();
    // Text that is only a space counts as empty and gets the default question.
    AskRestart(" ", false);
    EXPECT_TRUE(RestartRequested());
    EXPECT_EQ(prompter->calls()[0].text,
              "您刚才所做的修改会在下次启动本软件后生效，要立即重启吗？");
    SetRestartRequested(false);
    // With true, the given text is shown under its own caption and a restart is requested. Empty
    // text with true shows nothing at all.
    AskRestart("数据恢复成功", true);
    EXPECT_TRUE(RestartRequested());
    EXPECT_EQ(prompter->last().caption, "重启");
    EXPECT_EQ(prompter->last().text, "数据恢复成功");
    const qsizetype shown = prompter->calls().size();
    AskRestart("", true);
    EXPECT_EQ(prompter->calls().size(), shown);
    SetRestartRequested(false);
}

TEST(VersionTest, VersionTextJoinsItsTwoParts) {
    // An empty version text is accepted only when the major part is empty too. Otherwise the text
    // is the major part followed by the minor part in a Build suffix, each being two dotted
    // numbers.
    const QString text = GetVersionText();
    if (text.isEmpty()) {
        EXPECT_TRUE(VersionMajorPart().isEmpty());
        return;
    }
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+ \\(Build:\\d+\\.\\d+\\)$").match(text).hasMatch())
        << text.toStdString();
    EXPECT_EQ(text, VersionMajorPart() + " (Build:" + VersionMinorPart() + ")");
}

} // namespace
