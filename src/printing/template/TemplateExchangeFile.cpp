/*
 * Builds and reads template exchange files. write asks TemplateStore for a template's element rows
 * in the order of columns() and pairs them with column descriptions taken from the fixed schema
 * definitions. import reads a file and checks it before anything is stored: the name, the row
 * count, the required columns and the barcode kinds. It then keeps only the known columns, in
 * columns() order, and passes them to TemplateStore::importRows, which creates the template.
 */
#include "printing/template/TemplateExchangeFile.h"

#include "core/AppError.h"
#include "core/RowsetXml.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlDialect.h"
#include "printing/formula/GbkText.h"
#include "printing/template/TemplateColumns.h"
#include "printing/template/TemplateStore.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Names the Windows installations give these columns in their files.
const QStringList kSharedColumns{
    "FCODE",        "FFLAG",         "FCtrlName", "FCaption",    "FFml",         "FPic",
    "FLeft",        "FTop",          "FWidth",    "FHeight",     "FAlign",       "FFntName",
    "FFntColor",    "FFntHeight",    "FFntStyle", "FTtlFntName", "FTtlFntColor", "FTtlFntHeight",
    "FTtlFntStyle", "FBodyRowCount", "FClmFlag",  "FAuxCap",     "FCapAlign",    "FAutoSize",
    "FTransParent", "FLineTop",      "FLineLeft", "FLineBot",    "FLineRht",     "FReqSum",
};
// Ours only: without them a label loses its suffix, layout and follow-grid
// flag and a barcode its settings.
const QStringList kOwnElementColumns{"FSuffix", "FLayout", "FollowGrid"};
// fileColumns looks these names up in the barcode settings table and every other name in the
// element table, so a name must be listed here exactly when its definition lives there.
const QStringList kOwnBarcodeColumns{"FType", "checkChar", "showCode", "tallGuardBars"};
// The limit counts GBK bytes (see gbkLength), not characters: a name of CJK characters reaches it
// sooner than an ASCII one.
constexpr int kMaxNameBytes = 50;

// The definition item of `column` in the table's fixed definition.
QString definitionItem(const QString& table, const QString& column) {
    // Each fixed definition line reads "table=items". The text before the first '=' is matched
    // against the table, case-insensitively. Within a matching line, key items are skipped and an
    // item matches when its first word equals the column. Any name in columns() without such an
    // item makes write throw.
    for (const QString& line : SchemaUpgrade::FixedDefinitions()) {
        const qsizetype eq = line.indexOf(u'=');
        if (line.left(eq).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& item : SqlDialect::splitItems(line.mid(eq + 1)))
            if (!SqlDialect::isKeyItem(item) &&
                item.trimmed().section(u' ', 0, 0).compare(column, Qt::CaseInsensitive) == 0)
                return item;
    }
    throw AppError(QStringLiteral("表 %1 中没有列 %2").arg(table, column));
}

// One description per name of columns(), in the same order, so description i belongs to value i of
// each row that elementRows returns for that list.
QList<RowsetXml::Column> fileColumns() {
    QList<RowsetXml::Column> out;
    for (const QString& name : TemplateExchangeFile::columns()) {
        // Table names as their definitions spell them.
        const QString table = kOwnBarcodeColumns.contains(name) ? QStringLiteral("ppvchfmt_BarCode")
                                                                : QStringLiteral("ppvchfmt");
        // jetColumn gets the definition item under the table's spelling; only the name is
        // overwritten after that.
        RowsetXml::Column c = RowsetXml::jetColumn(table, definitionItem(table, name));
        // The rows use the name the query asked for; the base column keeps
        // the table's own spelling.
        c.name = name;
        out << c;
    }
    return out;
}

// Sums GbkText::byteWidth over code points rather than UTF-16 units, so a character outside the
// BMP is measured once.
int gbkLength(const QString& text) {
    int bytes = 0;
    for (char32_t cp : text.toUcs4())
        bytes += GbkText::byteWidth(cp);
    return bytes;
}

// A barcode of a kind this installation cannot draw would print as some
// other symbology: the whole file is refused instead.
void refuseUnknownKinds(const RowsetXml& file) {
    // A file lacking either column passes unchecked; only rows whose flag starts with "L01_" are
    // barcodes.
    const int flag = file.indexOf(QStringLiteral("FFLAG"));
    const int kind = file.indexOf(QStringLiteral("FType"));
    if (flag < 0 || kind < 0)
        return;
    for (const QVariantList& row : file.rows)
        if (row.value(flag).toString().trimmed().startsWith(QLatin1String("L01_")) &&
            IsUnknownBarcodeKind(row.value(kind)))
            throw AppError(QStringLiteral("所选文件中的条码类型“%1”本程序不认识（可能由更新的版本"
                                          "导出），无法导入！")
                               .arg(row.value(kind).toString().trimmed()));
}

} // namespace

const QStringList& TemplateExchangeFile::columns() {
    // Thirty shared names, then three element-only names, then four barcode-only names: 37 in all,
    // and this order is the file order.
    static const QStringList all = kSharedColumns + kOwnElementColumns + kOwnBarcodeColumns;
    return all;
}

const QStringList& TemplateExchangeFile::requiredColumns() {
    // The exporting installation's code is replaced on import.
    static const QStringList required = kSharedColumns.mid(1);
    return required;
}

QString TemplateExchangeFile::withExtension(const QString& path) {
    // The check is on the lowered path, so "a.TVF" is returned unchanged and "a" becomes "a.tvf".
    // Because it looks for ".tvf" anywhere, "a.tvf.bak" also stays as it is.
    return path.toLower().contains(Extension) ? path : path + Extension;
}

QString TemplateExchangeFile::nameFromFile(const QString& path) {
    static const QRegularExpression ext(QRegularExpression::escape(Extension),
                                        QRegularExpression::CaseInsensitiveOption);
    // Every match is removed, in any case, so "C:/x/A.TVF.tvf" yields "A".
    return QFileInfo(path).fileName().remove(ext);
}

bool TemplateExchangeFile::write(int templateId, const QString& path) {
    RowsetXml file;
    file.rows = TemplateStore::elementRows(templateId, columns());
    // Returns before the path is touched, so no empty file is created.
    if (file.rows.isEmpty())
        return false;
    file.columns = fileColumns();
    file.writeFile(path);
    return true;
}

int TemplateExchangeFile::import(const QString& path, const QString& name) {
    // The file is read first, so an unreadable file throws RowsetXml::Error before the name is
    // checked. The duplicate check compares names exactly, with case.
    const RowsetXml file = RowsetXml::readFile(path);
    for (const TemplateEntry& e : TemplateStore::list())
        if (e.name == name)
            throw AppError(QStringLiteral("该种格式名称已存在，请把文件更名后再导入！"));
    if (gbkLength(name) > kMaxNameBytes)
        throw AppError(QStringLiteral("文件名不允许超过50个字节长度！"));
    // An empty file returns 0 only after the name checks have passed, and it stores nothing.
    if (file.rows.isEmpty())
        return 0;
    if (file.rows.size() > TemplateStore::MaxRows)
        throw AppError(QStringLiteral("所选文件中有%1个打印项目，超过了一个打印格式最多%2个项目的"
                                      "限制，无法导入！")
                           .arg(file.rows.size())
                           .arg(TemplateStore::MaxRows));
    for (const QString& c : requiredColumns())
        if (file.indexOf(c) < 0)
            throw AppError(QStringLiteral("文件中缺少“%1”列，无法导入！").arg(c));

    // Runs after the required-column check, so a file missing FFLAG has already been refused with
    // that message.
    refuseUnknownKinds(file);

    // names and at stay parallel: names keeps columns() order and at holds each name's index in
    // the file. File columns outside columns() are dropped, and an absent optional one is simply
    // left out. For example, a file without FSuffix gives 36 names.
    QStringList names;
    QList<int> at;
    for (const QString& c : columns())
        if (const int i = file.indexOf(c); i >= 0) {
            names << c;
            at << i;
        }
    QList<QVariantList> rows;
    for (const QVariantList& fileRow : file.rows) {
        QVariantList row;
        // QList::value gives a null QVariant for a short row rather than reading past its end.
        for (int i : at)
            row << fileRow.value(i);
        rows << row;
    }
    return TemplateStore::importRows(name, names, rows);
}
