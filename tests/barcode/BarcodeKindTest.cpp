#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/RowsetXml.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateExchangeFile.h"
#include "printing/template/TemplateStore.h"
#include "support/BarcodeScanner.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QString kUnknownInFile =
    QStringLiteral("所选文件中的条码类型“13”本程序不认识（可能由更新的版本导出），无法导入！");

QString unknownStored(const QString& kind) {
    return QStringLiteral("打印格式中的条码类型“%1”本程序不认识（可能由更新的版本保存），"
                          "无法使用这个打印格式！")
        .arg(kind);
}

class BarcodeKinds : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }

    // Stores a template named `name` with one barcode of each kind given,
    // side by side, all showing `formula`; returns its code.
    static QString store(const QString& name, const QList<BarcodeKind>& kinds,
                         const QString& formula = QStringLiteral("单号")) {
        Template t;
        t.code = TemplateStore::codeFor(TemplateStore::create(name)).toUpper();
        int left = 20;
        for (const BarcodeKind kind : kinds) {
            TemplateBarcode b;
            b.setRect(QRect(left, 20, 160, 160));
            b.formula = formula;
            b.type = kind;
            t.add(b);
            left += 200;
        }
        TemplateStore::save(t);
        return t.code;
    }
    static BarcodeKind kindOf(const QString& code) {
        const Template t = TemplateStore::load(code);
        return t.elements().empty() ? BarcodeKind::UPC_A : t.elements().front().barcode()->type;
    }

    TempAppDir dir;
    QTemporaryDir out;
};

// The three 2-D kinds keep their numbers after the ten older ones, and come
// back as themselves from the database and through an exchange file.
TEST_F(BarcodeKinds, TwoDimensionalKindsComeBackFromStoreAndExchangeFile) {
    const struct {
        BarcodeKind kind;
        int stored;
    } cases[] = {
        {BarcodeKind::QRCode, 10}, {BarcodeKind::DataMatrix, 11}, {BarcodeKind::PDF417, 12}};
    for (const auto& c : cases) {
        const QString name = BarcodeTypeNames().at(c.stored);
        SCOPED_TRACE(name.toStdString());
        const QString code = store(name, {c.kind});
        QSqlQuery q =
            OpenQuery(QStringLiteral("select FType from ppvchfmt_BarCode where FCode=?"), {code});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::number(c.stored));
        EXPECT_EQ(kindOf(code), c.kind);

        const QString file = out.filePath(name + TemplateExchangeFile::Extension);
        ASSERT_TRUE(TemplateExchangeFile::write(TemplateStore::idByName(name), file));
        const int imported = TemplateExchangeFile::import(file, name + QStringLiteral("导入"));
        EXPECT_EQ(kindOf(TemplateStore::codeFor(imported)), c.kind);
    }
}

// A kind number this program has no symbology for (a newer installation's)
// is refused with a message, never printed as some other code. Text that is
// no number at all keeps the default, as it always did.
TEST_F(BarcodeKinds, UnknownKindsAreRefused) {
    const QString code = store(QStringLiteral("未知"), {BarcodeKind::QRCode});
    const struct {
        QString stored;
        QString error; // empty: loads as `kind`
        BarcodeKind kind;
    } cases[] = {
        {"12", "", BarcodeKind::PDF417},  {" 11 ", "", BarcodeKind::DataMatrix},
        {"13", unknownStored("13"), {}},  {"-1", unknownStored("-1"), {}},
        {"", "", TemplateBarcode().type},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ExecSQLParams(QStringLiteral("update ppvchfmt_BarCode set FType=? where FCode=?"),
                      {c.stored, code});
        EXPECT_EQ(AppErrorText([&] { TemplateStore::load(code); }), c.error);
        if (c.error.isEmpty())
            EXPECT_EQ(kindOf(code), c.kind);
    }

    // The command line prints nothing with such a template.
    ExecSQLParams(QStringLiteral("update ppvchfmt_BarCode set FType='13' where FCode=?"), {code});
    ExecSQLParams(QStringLiteral("insert into expressList(FNo,FDate,toName) values(?,?,?)"),
                  {QStringLiteral("SF1"), QStringLiteral("2026-12-16"), QStringLiteral("李大华")});
    TdmMain::closeConnection();
    const QString pdf = out.filePath(QStringLiteral("unknown.pdf"));
    const CliResult r =
        RunCli(dir.path(), QStringLiteral("print"), {"--template", "未知", "--all", "--pdf", pdf});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(unknownStored("13"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// An exchange file with a barcode of an unknown kind is refused whole.
TEST_F(BarcodeKinds, ExchangeFileWithAnUnknownKindIsRefused) {
    const QString good = out.filePath(QStringLiteral("good.tvf"));
    store(QStringLiteral("二维码"), {BarcodeKind::QRCode});
    ASSERT_TRUE(TemplateExchangeFile::write(TemplateStore::idByName("二维码"), good));
    const qsizetype templates = TemplateStore::list().size();
    RowsetXml file = RowsetXml::readFile(good);
    const int kind = file.indexOf(QStringLiteral("FType"));
    ASSERT_GE(kind, 0);
    const int flag = file.indexOf(QStringLiteral("FFLAG"));
    for (QVariantList& row : file.rows)
        if (row.value(flag).toString().startsWith(QLatin1String("L01_")))
            row[kind] = QStringLiteral("13");
    const QString newer = out.filePath(QStringLiteral("newer.tvf"));
    file.writeFile(newer);

    EXPECT_EQ(AppErrorText([&] { TemplateExchangeFile::import(newer, "更新版本"); }),
              kUnknownInFile);
    EXPECT_EQ(TemplateStore::list().size(), templates);
    EXPECT_EQ(TemplateStore::idByName("更新版本"), 0);
}

// A waybill's number, recipient and mobile joined by a formula print as a
// QR Code, a Data Matrix or a PDF417 symbol from the command line; read back
// from the PDF, each gives the Chinese text exactly.
TEST_F(BarcodeKinds, ChineseTextDecodesFromThePrintedPdf) {
    using BarcodeScanner::Reader;
    const QString text = QStringLiteral("SF1234567890|李大华|13800138000");
    const struct {
        BarcodeKind kind;
        QStringList zbar; // what zbarimg reads: QR Code only of the three
        QString zxing;
    } cases[] = {{BarcodeKind::QRCode, {"QR-Code:" + text}, "QRCode:" + text},
                 {BarcodeKind::DataMatrix, {}, "DataMatrix:" + text},
                 {BarcodeKind::PDF417, {}, "PDF417:" + text}};
    for (const auto& c : cases)
        store(BarcodeTypeNames().at(int(c.kind)), {c.kind},
              QStringLiteral("单号+'|'+收件人姓名+'|'+收件人手机"));
    ExecSQLParams(QStringLiteral("insert into expressList(FNo,FDate,toName,toMphone) "
                                 "values(?,?,?,?)"),
                  {QStringLiteral("SF1234567890"), QStringLiteral("2026-12-16"),
                   QStringLiteral("李大华"), QStringLiteral("13800138000")});
    TdmMain::closeConnection();

    for (const auto& c : cases) {
        const QString name = BarcodeTypeNames().at(int(c.kind));
        SCOPED_TRACE(name.toStdString());
        const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
        const CliResult r = RunCli(dir.path(), QStringLiteral("print"),
                                   {"--template", name, "--all", "--pdf", pdf});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(BarcodeScanner::scanPdf(pdf).join(u'\n'), c.zbar.join(u'\n'));
        EXPECT_EQ(BarcodeScanner::scanPdf(pdf, Reader::Zxing).join(u'\n'), c.zxing);
    }
}

} // namespace
