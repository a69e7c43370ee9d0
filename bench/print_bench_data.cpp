// Makes a fresh program folder for the batch printing benchmark: a database
// with a realistic waybill template (20 labels, one Code 128 barcode,
// Chinese text, 230 x 127 mm) and COUNT waybills, plus the same waybills as
// a CSV file for the gLabels comparison.
//
//   print_bench_data DIR COUNT

#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateStore.h"
#include "support/BenchWaybillTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {

// The name parts are combined by index through pick(), so each waybill gets a different but
// reproducible name, address, city and goods.
const char* const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
const char* const Given[] = {"伟", "芳", "娜", "秀英", "敏", "静",
                             "丽", "强", "磊", "军",   "洋", "勇"};
const char* const Cities[] = {"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "南京"};
const char* const Streets[] = {"中山路", "人民路", "解放路", "建设路", "和平路", "长江路"};
const char* const Goods[] = {"服装", "文件", "电子产品", "书籍", "食品", "配件"};

// Converts the index to size_t and wraps it modulo the array length, so any non-negative index
// selects an entry.
template <typename T, std::size_t N> QString pick(const T (&list)[N], int i) {
    return QString::fromUtf8(list[std::size_t(i) % N]);
}

// The surname comes from i % 10 and the given name from (i / 10) % 12; for example, i = 23 gives 刘
// plus 娜.
QString person(int i) {
    return pick(Surnames, i) + pick(Given, i / 10);
}

// The city comes from i % 8, the street from (i / 8) % 6 and the house number from i % 300 + 1;
// for example, i = 10 gives 广州市人民路11号.
QString address(int i) {
    return pick(Cities, i) + QStringLiteral("市") + pick(Streets, i / 8) +
           QString::number(i % 300 + 1) + QStringLiteral("号");
}

Template makeTemplate(const QString& code) {
    Template t;
    // The stored code is upper case, whatever case TemplateStore::codeFor returns.
    t.code = code.toUpper();
    t.page.marginLeft = BenchMarginMm;
    t.page.marginTop = BenchMarginMm;
    // One label per benchmark field, whose formula is the field's caption and whose prefix text is
    // printed before the value.
    for (const BenchField& f : BenchFields) {
        TemplateLabel label;
        label.setRect(QRect(f.left, f.top, f.width, BenchLabelHeight));
        label.prefixText = QString::fromUtf8(f.prefix);
        label.formula = QString::fromUtf8(f.caption);
        label.font.name = QStringLiteral("宋体");
        label.font.height = BenchFontHeight;
        t.add(label);
    }
    TemplateBarcode code128;
    code128.setRect(BenchBarcodeRect);
    // The barcode is driven by the 单号 item, the waybill number, which is the last of the inserted
    // values.
    code128.formula = QStringLiteral("单号");
    code128.type = BarcodeKind::Code128;
    code128.showCode = true;
    code128.font.name = QStringLiteral("宋体");
    code128.font.height = BenchCodeFontHeight;
    t.add(code128);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A non-numeric COUNT converts to 0 and is rejected along with negative counts.
    if (args.size() != 3 || args.at(2).toInt() <= 0) {
        std::fprintf(stderr, "usage: print_bench_data DIR COUNT\n");
        return 2;
    }
    const QString dir = QDir(args.at(1)).absolutePath();
    const int count = args.at(2).toInt();
    QDir().mkpath(dir);
    // An empty database file is put in place before the folders and the database are prepared, as
    // BenchAppFolder does. Removing the old file first makes every run start from a fresh
    // database.
    QFile::remove(dir + QStringLiteral("/Tovenmark.db"));
    QFile db(dir + QStringLiteral("/Tovenmark.db"));
    if (!db.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(db.fileName()));
        return 1;
    }
    db.close();
    // The program folder has to be set before CreateAppFolders and PrepareDatabase, which work
    // inside it.
    SetAppDir(dir);
    CreateAppFolders();
    TdmMain::PrepareDatabase();

    // The template gets its code from the new record's id and is then saved under that code, so
    // the code exists before the template and its page settings are written.
    const int id = TemplateStore::create(QStringLiteral("基准运单"));
    const QString code = TemplateStore::codeFor(id);
    TemplateStore::save(makeTemplate(code));
    TemplatePageSettings page;
    page.paperSize = QStringLiteral("256");
    page.paperWidth = QString::number(BenchPaperWidth01mm);
    page.paperLength = QString::number(BenchPaperLength01mm);
    page.autoPageMargin = QStringLiteral("F");
    TemplateStore::writePageSettings(code, page);

    QFile csv(dir + QStringLiteral("/waybills.csv"));
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(csv.fileName()));
        return 1;
    }
    QTextStream out(&csv);
    QStringList columns;
    for (const BenchField& f : BenchFields)
        columns << QString::fromLatin1(f.column);
    // The CSV header uses the same column names, in the same order, as the insert statement.
    out << columns.join(u',') << '\n';

    QSqlDatabase conn = connMain();
    // All the inserts run in one transaction and are committed once after the loop.
    conn.transaction();
    QSqlQuery insert(conn);
    // One placeholder per field; the extra leading placeholder in the statement is for FDate.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    insert.prepare(QStringLiteral("insert into expressList(FDate,") + columns.join(u',') +
                   QStringLiteral(") values(?,") + marks.join(u',') + QStringLiteral(")"));
    for (int i = 0; i < count; ++i) {
        // The values must stay in the order of BenchFields, because the same list is bound to the
        // insert columns and written as the CSV row. The number of values must match the number of
        // fields.
        const QStringList values = {
            person(i),
            QStringLiteral("星河贸易有限公司"),
            address(i),
            QStringLiteral("139%1").arg(10000000 + i, 8, 10, QLatin1Char('0')),
            QStringLiteral("021-6%1").arg(i % 10000000, 7, 10, QLatin1Char('0')),
            pick(Cities, i),
            QStringLiteral("2000%1").arg(i % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("易碎轻放"),
            person(i + 7),
            QStringLiteral("远航科技股份公司"),
            address(i + 3),
            QStringLiteral("138%1").arg(20000000 + i, 8, 10, QLatin1Char('0')),
            QStringLiteral("010-8%1").arg(i % 10000000, 7, 10, QLatin1Char('0')),
            pick(Cities, i + 3),
            QStringLiteral("1000%1").arg(i % 100, 2, 10, QLatin1Char('0')),
            pick(Goods, i),
            QStringLiteral("工作日派送"),
            QStringLiteral("代收货款"),
            QStringLiteral("C%1").arg(i % 500, 5, 10, QLatin1Char('0')),
            QStringLiteral("SF%1").arg(qint64(1000000000) + i, 10, 10, QLatin1Char('0')),
        };
        // The day of the month is i % 28 + 1, two digits wide, so i = 30 gives day 03 and every
        // day stays valid in the month.
        insert.addBindValue(
            QStringLiteral("2026-03-%1 00:00:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        for (const QString& v : values)
            insert.addBindValue(v);
        if (!insert.exec()) {
            std::fprintf(stderr, "insert failed\n");
            return 1;
        }
        // None of the values contains a comma, so a plain join gives a valid CSV row without
        // quoting.
        out << values.join(u',') << '\n';
    }
    // The database rows become visible only at this commit.
    conn.commit();
    std::printf("%s: template 基准运单, %d waybills, waybills.csv\n", qPrintable(dir), count);
    return 0;
}
