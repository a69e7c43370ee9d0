/*
 * Drives the add-waybill command in child processes against a database seeded by the editor
 * fixture, then reads the stored waybills back. SetUp adds two companies, one 圆通 waybill numbered
 * YT0041 for 老客户 and a default sender, then closes the test's own connection. Each helper that
 * reads the database reopens the connection and closes it again before the next command runs.
 */
#include "EditorFixture.h"

namespace {

// The command line saves through the editor; what is checked here is what
// the process adds: arguments, questions on standard error, exit codes and
// the lines it prints.
class AddWaybillCli : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        addCompany(1, "顺丰", true);
        addCompany(2, "圆通");
        addWaybill(2, "YT0041", "老客户");
        addSender("店主", "杭州", true);
        TdmMain::closeConnection();
    }
    CliRun add(QStringList args) {
        return RunCli(QStringList{"add-waybill", "--app-dir", dir.path()} + args);
    }
    // Each row is ID|shipType|FNo|toName|fromName in ID order, split below with section().
    QStringList waybills() {
        TdmMain::openConnection(DbFileName);
        QStringList rows;
        QSqlQuery q =
            OpenQuery("select ID,shipType,FNo,toName,fromName from expressList order by ID");
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join('|');
        TdmMain::closeConnection();
        return rows;
    }
};

TEST_F(AddWaybillCli, SavesWithTheDefaultsAndPrintsIdAndNumber) {
    // An unknown column fails the whole run with exit 1 and names the column, and nothing is
    // stored.
    const CliRun r = add({"shipType=圆通", "toName=O'Brien", "toAdd=上海", "user_none=1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("user_none")) << r.err.toStdString();
    EXPECT_EQ(waybills().size(), 1) << "nothing stored";

    const CliRun ok = add({"shipType=圆通", "toName=O'Brien", "toAdd=上海"});
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    const QStringList rows = waybills();
    ASSERT_EQ(rows.size(), 2);
    // The number follows the company's last one, from YT0041 to YT0042. The sender is the default
    // 店主, and the apostrophe is stored as given.
    EXPECT_EQ(rows.at(1).section('|', 1), "2|YT0042|O'Brien|店主");
    EXPECT_EQ(ok.out, "ID=" + rows.at(1).section('|', 0, 0) + "\nFNo=YT0042\n");

    const CliRun unknownCompany = add({"shipType=韵达", "toName=张三"});
    EXPECT_EQ(unknownCompany.code, 1);
    EXPECT_TRUE(unknownCompany.err.contains("韵达"));
    // An argument without '=' is a usage error with exit 2, unlike the exit 1 of a refused save.
    EXPECT_EQ(add({"toName"}).code, 2);
}

TEST_F(AddWaybillCli, QuestionsFailUnlessAnsweredInAdvance) {
    // 老客户 already has a waybill, so the duplicate question is asked. Without --yes, it goes to
    // standard error and the run fails with empty output.
    const CliRun asked = add({"toName=老客户", "toAdd=北京"});
    EXPECT_EQ(asked.code, 1);
    EXPECT_TRUE(asked.err.contains("为避免重复填单，请仔细检查是否确认要保存？"))
        << asked.err.toStdString();
    EXPECT_TRUE(asked.out.isEmpty());
    EXPECT_EQ(waybills().size(), 1);

    // --yes answers in advance, and a waybill with no recipient keeps the FNo it was given.
    const CliRun noRecipient = add({"FNo=X1", "--yes"});
    ASSERT_EQ(noRecipient.code, 0) << noRecipient.err.toStdString();
    EXPECT_TRUE(noRecipient.out.endsWith("FNo=X1\n"));
    EXPECT_EQ(add({"toName=老客户", "--yes"}).code, 0);
    EXPECT_EQ(waybills().size(), 3);
}

// User-defined columns are given by name or by caption; calculated ones are
// worked out as the window's save does, and a broken expression stores nothing.
TEST_F(AddWaybillCli, UserColumnsByNameOrCaptionWithTheirCalculations) {
    TdmMain::openConnection(DbFileName);
    ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
            "expression) values('expressList','user_aaaaaa','件数','Integer',0,'')");
    ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
            "expression) values('expressList','user_bbbbbb','运费','Integer',3,"
            "'iif([user_aaaaaa]>2,[user_aaaaaa]*10,5)')");
    TdmMain::closeConnection();
    const auto stored = [this](const QString& id) {
        TdmMain::openConnection(DbFileName);
        QSqlQuery q = OpenQuery("select user_aaaaaa,user_bbbbbb from expressList where ID=?", {id});
        const QString row = q.next() ? q.value(0).toString() + '/' + q.value(1).toString() : "";
        TdmMain::closeConnection();
        return row;
    };
    struct Case {
        const char* column;
        const char* value;
        const char* row;
    };
    // 件数 is found by caption. 运费 is worked out from its iif: 3 items give 3*10=30, and 1 item
    // gives the fallback 5.
    const Case cases[] = {{"user_aaaaaa", "3", "3/30"}, {"件数", "1", "1/5"}};
    for (const Case& c : cases) {
        const CliRun r = add({"--yes", "toName=张三", QString::fromUtf8(c.column) + '=' + c.value});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The first output line is ID=n, and its value picks the row to read.
        EXPECT_EQ(stored(r.out.section('\n', 0, 0).section('=', 1)), c.row) << c.column;
    }

    TdmMain::openConnection(DbFileName);
    // A trailing operator breaks the expression and stops the save, so the count stays at the seed
    // row plus the two above.
    ExecSQL("update customField set expression='[user_aaaaaa]*' where fieldName='user_bbbbbb'");
    TdmMain::closeConnection();
    const CliRun bad = add({"--yes", "toName=张三", "件数=2"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("自定义项目[运费]的运算表达式设置有误，错误信息为："))
        << bad.err.toStdString();
    EXPECT_EQ(waybills().size(), 3);
}

// Saves of new waybills at once from several programs: each number is taken
// again under the write lock, so none is given twice.
TEST_F(AddWaybillCli, SavesAtOnceGiveNoNumberTwice) {
    QList<QStringList> runs;
    for (const QString& name : {"甲", "乙", "丙", "丁"})
        runs << QStringList{"add-waybill",   "--app-dir",      dir.path(),
                            "shipType=圆通", "toName=" + name, "--yes"};
    for (const CliRun& r : RunClisAtOnce(runs))
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QStringList numbers;
    for (const QString& row : waybills())
        numbers << row.section('|', 2, 2);
    numbers.sort();
    // YT0041 is the seed; the four parallel saves took 42 to 45 with no repeats.
    EXPECT_EQ(numbers, QStringList({"YT0041", "YT0042", "YT0043", "YT0044", "YT0045"}));
}

} // namespace
