/*
 * Runs the command-line parse-order tool as a child process and checks its exit code, standard
 * output and standard error, each compared as a whole string. The fixture prepares a database in a
 * temporary app folder, adds custom quick-way rule rows, closes its own connection and passes the
 * database's folder to the tool with --app-dir. parseOrder pipes the order text to the tool's
 * standard input and waits for it to end. The save test opens the database only between tool runs,
 * to seed it and to read back the waybill rows each run wrote.
 */
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The default code of -1 is always overwritten: parseOrder returns either the tool's exit code or
// -2 when the tool does not end in time.
struct CliResult {
    int code = -1;
    QString out, err;
};

// The order text arrives on standard input, as a shop's script pipes it.
CliResult parseOrder(const QStringList& args, const QString& text) {
    // The TVM_APP_DIR environment variable chooses the tool's folder when set; otherwise the tool
    // is looked for in an app folder beside the test binary's own folder.
    QString dir = qEnvironmentVariable("TVM_APP_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    // A runtime folder of its own keeps Qt's warning about a missing one off
    // the error output the tests compare.
    QTemporaryDir runtime;
    // The child gets the full system environment with only XDG_RUNTIME_DIR changed. The temporary
    // folder lives until this function returns, after the child has ended.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(dir + QStringLiteral("/tovenmark-cli"), QStringList{"parse-order"} + args);
    // Closing the write channel after the text gives the tool end of input; a tool that reads to
    // the end would otherwise wait until the time limit.
    p.write(text.toUtf8());
    p.closeWriteChannel();
    // After a 60 second limit the tool is killed and awaited before the QProcess is destroyed; the
    // -2 code and marker text then fail every expectation of the case.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-2, {}, QStringLiteral("did not end")};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class ParseOrderCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Channel 'mine' gets three rule rows holding {0}, {4} and {8}, so its output lists those
        // columns. Channel 'bad' has one row whose item number {12} the tool rejects with the
        // bad-item message the fourth case expects.
        TdmMain::PrepareDatabase();
        ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine,isDefault) values "
                "('mine',1,'{0}',0),('mine',2,'{4}',0),('mine',3,'{8}',0),"
                "('bad',1,'{12}',0)");
        TdmMain::closeConnection();
        // The folder holding the database file is the app folder every tool run receives.
        appDir = QFileInfo(DbFileName).absolutePath();
    }
    TempAppDir dir;
    QString appDir;
};

TEST_F(ParseOrderCli, PrintsTheColumnsTheRuleFills) {
    const struct {
        QStringList args;
        QString text;
        int code;
        QString out, err;
    } cases[] = {
        {{"--channel", "淘宝"},
         "张三，13800001111，浙江省杭州市西湖区文三路1号，310000\n",
         0,
         "toName=张三\ntoAdd=浙江省杭州市西湖区文三路1号\ntoUnMPhone=\ntoMphone=13800001111\n"
         "toZip=310000\ntoCity=浙江 杭州\n",
         ""},
        // A named column the text leaves empty is still shown; the
        // fixed-line phone follows from the contact-phone rule.
        {{"--channel", "mine"},
         "李四\n联系电话：0571-88886666\n",
         0,
         "toName=李四\ntoUnMPhone=0571-88886666\ntoMphone=\nFMemo=\n",
         ""},
        {{"--channel", "mine"},
         "只有姓名\n",
         1,
         "",
         "系统没有解析出任何收货信息，您的操作可能有误。\n请仔细察看通道左侧帮助文字并按要求操作！"
         "\n"},
        {{"--channel", "bad"},
         "x\n",
         1,
         "",
         "快速通道格式设置有误，{}内必须是一个有效的项目号。\n"},
        {{"--channel", "无此通道"}, "x\n", 1, "", "没有名为[无此通道]的快速通道。\n"},
        {{},
         "x\n",
         2,
         "",
         "用法：tovenmark-cli parse-order --channel NAME [--save] [--yes] [--app-dir DIR]\n"},
    };
    for (const auto& c : cases) {
        // --app-dir is appended to every case, so the last case lacks only --channel and still
        // gets the usage text with exit code 2. Exit code 1 marks a parse or channel error, 0 a
        // printed result. The case's own arguments label any failure.
        const CliResult r = parseOrder(c.args + QStringList{"--app-dir", appDir}, c.text);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
    }
}

// --save stores the order as a new waybill by the rules of the waybill
// window: the defaults of a new waybill, the parsed recipient, the checks.
TEST_F(ParseOrderCli, SaveStoresTheOrderAsANewWaybill) {
    // Seeds a default ship type, a default sender and one earlier waybill numbered SF0041. The
    // lambda below leaves that row out by its recipient name. New waybills continue the number:
    // SF0042, then SF0043.
    TdmMain::openConnection(DbFileName);
    ExecSQL("insert into shipType(ID,shipName,traceExpressUrl,isDefault) values(1,'顺丰','',1)");
    ExecSQL(
        "insert into fromInfo(FName,fromName,fromAdd,isDefault) values('总店','总店','杭州',1)");
    ExecSQL("insert into expressList(shipType,FNo,toName,FDate) values(1,'SF0041','老客户',"
            "'2020-01-01 08:00:00')");
    TdmMain::closeConnection();
    // Each read opens and closes the connection, so it is never open while the tool runs. Each row
    // is nine columns joined by '|'.
    const auto waybills = [] {
        TdmMain::openConnection(DbFileName);
        QStringList rows;
        QSqlQuery q = OpenQuery("select ID,FNo,fromName,toName,toMphone,toAdd,toZip,toCity,"
                                "clientID from expressList where toName<>'老客户' order by ID");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i).toString();
            rows << row.join('|');
        }
        TdmMain::closeConnection();
        return rows;
    };
    const QString order = "张三，13800001111，浙江省杭州市西湖区文三路1号，310000\n";
    const QStringList save{"--channel", "淘宝", "--save", "--app-dir", appDir};

    const CliResult first = parseOrder(save, order);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    QStringList rows = waybills();
    ASSERT_EQ(rows.size(), 1);
    // Field 0 is the new row's ID. section('|', 1) keeps everything from field 1 on, and the
    // trailing '|' is the empty clientID.
    const QString id = rows[0].section('|', 0, 0);
    // The sender name comes from the default fromInfo row, and the city is derived from the
    // address.
    EXPECT_EQ(rows[0].section('|', 1),
              "SF0042|总店|张三|13800001111|浙江省杭州市西湖区文三路1号|310000|浙江 杭州|");
    EXPECT_TRUE(first.out.startsWith("toName=张三\n")) << first.out.toStdString();
    // The save output is the parse output followed by the new row's ID and waybill number.
    EXPECT_TRUE(first.out.endsWith("toCity=浙江 杭州\nID=" + id + "\nFNo=SF0042\n"))
        << first.out.toStdString();

    // The same recipient again: the repeat question fails the command
    // unless --yes answers it.
    const CliResult asked = parseOrder(save, order);
    // Exit code 1 with no ID printed and still one row shows the repeat was refused before
    // anything was stored.
    EXPECT_EQ(asked.code, 1);
    EXPECT_TRUE(asked.err.contains("为避免重复填单，请仔细检查是否确认要保存？"))
        << asked.err.toStdString();
    EXPECT_FALSE(asked.out.contains("ID="));
    EXPECT_EQ(waybills().size(), 1);
    const CliResult yes = parseOrder(save + QStringList{"--yes"}, order);
    EXPECT_EQ(yes.code, 0) << yes.err.toStdString();
    EXPECT_TRUE(yes.out.endsWith("FNo=SF0043\n")) << yes.out.toStdString();
    EXPECT_EQ(waybills().size(), 2);

    // Nothing recognised: nothing saved.
    EXPECT_EQ(parseOrder(save + QStringList{"--yes"}, "只有一个词\n").code, 1);
    EXPECT_EQ(waybills().size(), 2);
}

} // namespace
