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
    const CliRun r = add({"shipType=圆通", "toName=O'Brien", "toAdd=上海", "user_none=1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("user_none")) << r.err.toStdString();
    EXPECT_EQ(waybills().size(), 1) << "nothing stored";

    const CliRun ok = add({"shipType=圆通", "toName=O'Brien", "toAdd=上海"});
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    const QStringList rows = waybills();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).section('|', 1), "2|YT0042|O'Brien|店主");
    EXPECT_EQ(ok.out, "ID=" + rows.at(1).section('|', 0, 0) + "\nFNo=YT0042\n");

    const CliRun unknownCompany = add({"shipType=韵达", "toName=张三"});
    EXPECT_EQ(unknownCompany.code, 1);
    EXPECT_TRUE(unknownCompany.err.contains("韵达"));
    EXPECT_EQ(add({"toName"}).code, 2);
}

TEST_F(AddWaybillCli, QuestionsFailUnlessAnsweredInAdvance) {
    const CliRun asked = add({"toName=老客户", "toAdd=北京"});
    EXPECT_EQ(asked.code, 1);
    EXPECT_TRUE(asked.err.contains("为避免重复填单，请仔细检查是否确认要保存？"))
        << asked.err.toStdString();
    EXPECT_TRUE(asked.out.isEmpty());
    EXPECT_EQ(waybills().size(), 1);

    const CliRun noRecipient = add({"FNo=X1", "--yes"});
    ASSERT_EQ(noRecipient.code, 0) << noRecipient.err.toStdString();
    EXPECT_TRUE(noRecipient.out.endsWith("FNo=X1\n"));
    EXPECT_EQ(add({"toName=老客户", "--yes"}).code, 0);
    EXPECT_EQ(waybills().size(), 3);
}

} // namespace
