#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliResult {
    int code = -1;
    QString out, err;
};

// The order text arrives on standard input, as a shop's script pipes it.
CliResult parseOrder(const QStringList& args, const QString& text) {
    QString dir = qEnvironmentVariable("TVM_APP_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    // A runtime folder of its own keeps Qt's warning about a missing one off
    // the error output the tests compare.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(dir + QStringLiteral("/tovenmark-cli"), QStringList{"parse-order"} + args);
    p.write(text.toUtf8());
    p.closeWriteChannel();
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
        TdmMain::PrepareDatabase();
        ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine,isDefault) values "
                "('mine',1,'{0}',0),('mine',2,'{4}',0),('mine',3,'{8}',0),"
                "('bad',1,'{12}',0)");
        TdmMain::closeConnection();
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
        {{}, "x\n", 2, "", "usage: tovenmark-cli parse-order --channel NAME [--app-dir DIR]\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = parseOrder(c.args + QStringList{"--app-dir", appDir}, c.text);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
    }
}

} // namespace
