/*
 * Checks how settings are stored: ComSys rows of name and value, pppgsets rows keyed by an
 * upper-cased code and flag, and ini files read and written by section and key. The fixture tests
 * open the program database in SetUp inside their temporary folder and close it in TearDown. The
 * IniTest cases need no database and work on files alone. Every ini case checks one of two things:
 * that reads leave the file untouched, or that a write which fails leaves the old bytes in place.
 */
#include "core/Settings.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// dir is a member, so it is built with the fixture before SetUp runs, and PrepareDatabase
// therefore opens its database inside this temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }
    TempAppDir dir;
};

// Counts the result rows by stepping through them, so a test can tell one stored row from two.
int rows(const QString& sql, const QVariantList& values) {
    QSqlQuery q = OpenQuery(sql, values);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

TEST_F(SettingsTest, ComSysStoresOneRowPerNameWithItsDefaultForBlanks) {
    struct Case {
        QString value, def, stored;
    };
    // Blanks take the default ("  " with default "0" stores "0"), but a value with text keeps its
    // spaces (" 1 " stays " 1 "), and a quote or semicolon is stored as plain text.
    const Case cases[] = {
        {"  ", "0", "0"},
        {"", "", ""},
        {" 1 ", "0", " 1 "},
        {"it's; drop table comsys", "", "it's; drop table comsys"},
        {"皮肤.qss", "", "皮肤.qss"},
    };
    for (const Case& c : cases) {
        WriteComSys("system_Skin", c.value, c.def);
        WriteComSys("system_Skin", c.value, c.def);
        EXPECT_EQ(ReadComSys("system_Skin", "unset"), c.stored);
        EXPECT_EQ(rows("select * from ComSys where ParName=?", {"system_Skin"}), 1);
    }
    EXPECT_EQ(ReadComSys("EXITAPPCONFIR", "0"), "0");
    ExecSQL("insert into comsys(ParName, ParVal) values ('NULLED', null)");
    // A row whose value is NULL reads as "", not as the default "x"; the default is returned only
    // when no row has that name.
    EXPECT_EQ(ReadComSys("NULLED", "x"), "");
}

TEST_F(SettingsTest, PgSetKeysAreUpperCasedAndFoundInAnyCase) {
    WritePgSet("papersize", "vchexpress_sign_user_1", "9");
    WritePgSet("papersize", "vchexpress_sign_user_1", "11");
    WritePgSet("BACKGROUNDIMAGE_URL", "", "");
    QSqlQuery q = OpenQuery("select FCode, FFlag, FValue from pppgsets where FValue <> ''");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "PAPERSIZE");
    EXPECT_EQ(q.value(1).toString(), "VCHEXPRESS_SIGN_USER_1");
    EXPECT_FALSE(q.next());
    EXPECT_EQ(ReadPgSet("papersize", "vchexpress_sign_user_1", "0"), "11");
    EXPECT_EQ(ReadPgSet("PAPERSIZE", "VCHEXPRESS_SIGN_USER_1", "0"), "11");
    EXPECT_EQ(ReadPgSet("PAPERWIDTH", "VCHEXPRESS_SIGN_USER_1", "2100"), "2100");
    EXPECT_EQ(ReadPgSet("BACKGROUNDIMAGE_URL", "", "none"), "");
}

TEST(IniTest, ReadsNeverCreateAndWritesKeepOtherLines) {
    TempAppDir dir;
    const QString file = dir.file("config/TfrmMain.ini");
    // A read from a file that does not exist returns the default and does not create the file.
    EXPECT_EQ(ReadIniString(file, "sysPar", "NearDayRepeat", "1"), "1");
    EXPECT_FALSE(QFileInfo::exists(file));

    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CRLF line ends, a comment line, spaces around "=", a line without "=" and a blank line,
        // so the later write can be checked to keep every one of them.
        f.write("; kept comment\r\n[SysPar]\r\nNearDayRepeat = 0\r\nodd line\r\n\r\n"
                "[Other]\r\nNearDayRepeat=7\r\n");
    }
    struct Read {
        const char* section;
        const char* key;
        QString expected;
    };
    // Sections and keys match in any case, but a key must match whole: NearDayRepeatDays does not
    // find NearDayRepeat.
    const Read reads[] = {
        {"sysPar", "neardayrepeat", "0"},
        {"SYSPAR", "NearDayRepeatDays", "dflt"},
        {"other", "NEARDAYREPEAT", "7"},
        {"missing", "NearDayRepeat", "dflt"},
    };
    for (const Read& r : reads)
        EXPECT_EQ(ReadIniString(file, r.section, r.key, "dflt"), r.expected) << r.key;

    // One key already exists in sysPar and two are new; the value holds " = " to show that only
    // the first "=" splits the key from the value.
    WriteIniStrings(file, "sysPar", {"NearDayRepeat", "NearDayRepeatDays", "发件人"},
                    {"1", "30", "张三 = 李四"});
    WriteIniStrings(file, "新节", {"键"}, {"值"});
    EXPECT_EQ(ReadIniString(file, "sysPar", "NearDayRepeat"), "1");
    EXPECT_EQ(ReadIniString(file, "sysPar", "NearDayRepeatDays"), "30");
    EXPECT_EQ(ReadIniString(file, "SYSPAR", "发件人"), "张三 = 李四");
    EXPECT_EQ(ReadIniString(file, "新节", "键"), "值");
    EXPECT_EQ(ReadIniString(file, "Other", "NearDayRepeat"), "7");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("; kept comment\r\n[SysPar]\r\n"));
    EXPECT_TRUE(text.contains("odd line\r\n"));
    EXPECT_TRUE(text.contains("发件人=张三 = 李四\r\n")); // readable, not escaped
    // One [SysPar] header after the writes means the new keys joined the existing section,
    // whatever case the write named it in.
    EXPECT_EQ(text.count("[SysPar]", Qt::CaseInsensitive), 1);
    // The new keys join their section, before the blank line that ends it.
    EXPECT_LT(text.indexOf("NearDayRepeatDays"), text.indexOf("[Other]"));
}

TEST(IniTest, FailedWritesRaiseAndWriteNothing) {
    TempAppDir dir;
    const QString file = dir.file("SysPar.ini");
    try {
        WriteIniStrings(file, "PARAM", {"a", "b"}, {"1"});
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "标识符与与值的个数不一致！");
    }
    EXPECT_FALSE(QFileInfo::exists(file));

    const QString inMissingFolder = dir.file("no-such-folder/x.ini");
    // A write into a folder that does not exist throws, and the folder is not made.
    EXPECT_THROW(WriteIniStrings(inMissingFolder, "test", {"readonly"}, {"false"}), AppError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("no-such-folder")));

    // A value cannot break out of its line into keys of its own.
    WriteIniStrings(file, "PARAM", {"SideBar"}, {"True\n[PARAM]\nLastCompactDate=2000-1-1"});
    EXPECT_EQ(ReadIniString(file, "PARAM", "LastCompactDate", "none"), "none");
    EXPECT_EQ(FormIniFileName("TfrmBillList"), ConfigDir + "TfrmBillList.ini");

    // A disk that fills up: the settings stay as they were, not cut short.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // Caps file size at the old size plus 8 bytes; 200 characters cannot fit, so the write
        // throws, and the check after the scope shows the file still holds its old bytes.
        FileSizeLimit limit(before.size() + 8);
        EXPECT_THROW(WriteIniStrings(file, "PARAM", {"Long"}, {QString(200, u'x')}), AppError);
    }
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

} // namespace
