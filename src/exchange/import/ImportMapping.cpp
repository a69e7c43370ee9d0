/*
 * Holds one text value per imported waybill column, stored in the order of columns() and items();
 * each item is found by its caption through items().indexOf on every call. Only sheetColumns turns
 * a value into sheet columns, while check merely screens each value's form. parse and apply read
 * comma-separated "item=cols" pairs, and assignments produces them again. load and save keep the
 * values in the "valList" section of a settings file per Kind, and load carries renamed items over
 * from older files.
 */
#include "exchange/import/ImportMapping.h"

#include "core/AppError.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "waybills/logic/WaybillColumns.h"

namespace {
const QString Section = QStringLiteral("valList");

// Item names older releases saved, and the item each became.
const struct {
    const char* old;
    const char* now;
} Renamed[] = {
    {"寄件人始发地", "始发地"},
    {"收件人始发地", "目的地"},
};

// The trimmed text must parse as an int above 0: " 3 " passes, while "0", "-2", "" and "3a" fail.
bool isColumnNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0;
}
} // namespace

QString ImportMapping::kindName(Kind kind) {
    switch (kind) {
    case Kind::Excel:
        return QStringLiteral("Excel");
    case Kind::Access:
        return QStringLiteral("Access");
    // Covers Kind::Paradox, the one kind left after Excel and Access.
    default:
        return QStringLiteral("STANDARD");
    }
}

const QStringList& ImportMapping::columns() {
    // Built once, on first use, and then shared.
    static const QStringList list = WaybillColumns::imported();
    return list;
}

QStringList ImportMapping::items() {
    QStringList captions;
    for (const QString& column : columns())
        captions << WaybillColumns::find(column)->caption;
    return captions;
}

QString ImportMapping::value(const QString& item) const {
    const qsizetype i = items().indexOf(item);
    // An unknown item reads as an empty string, the same as a blank one.
    return i < 0 ? QString() : m_values.at(i);
}

void ImportMapping::setValue(const QString& item, const QString& columns) {
    const qsizetype i = items().indexOf(item);
    if (i < 0)
        throw AppError(QStringLiteral("没有名为“%1”的Tovenmark标准项目。").arg(item));
    m_values[i] = columns;
}

void ImportMapping::check() const {
    const QStringList names = items();
    for (int i = 0; i < names.size(); ++i) {
        const QString v = m_values.at(i).trimmed();
        // A value containing '+' passes without checking its parts. "5+x", for example, is
        // accepted here, and sheetColumns then ignores the "x".
        if (v.isEmpty() || v.contains(u'+') || isColumnNumber(v))
            continue;
        throw AppError(
            QStringLiteral("Tovenmark项目[") + names.at(i) +
            QStringLiteral("]的对应列号输入有误，\r必须是大于0的正整数，如果没有对应列，请留空！"));
    }
}

QList<int> ImportMapping::sheetColumns(const QString& item, int columnCount) const {
    QList<int> result;
    for (const QString& part : value(item).split(u'+')) {
        // Parts beyond the sheet's width are dropped: "5+6" against 5 columns gives only index 4.
        if (isColumnNumber(part) && part.trimmed().toInt() <= columnCount)
            result << part.trimmed().toInt() - 1;
    }
    return result;
}

ImportMapping ImportMapping::parse(const QString& text) {
    ImportMapping mapping;
    mapping.apply(text);
    return mapping;
}

void ImportMapping::apply(const QString& text) {
    // Empty pairs are skipped, so doubled or trailing commas are harmless; a value can never
    // contain a comma.
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            throw AppError(QStringLiteral("对应列的写法应为“项目=列号”：%1").arg(pair));
        // Splits at the first '='. Items that the text does not name keep their current values.
        setValue(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
}

QStringList ImportMapping::assignments() const {
    QStringList lines;
    const QStringList names = items();
    for (int i = 0; i < names.size(); ++i) {
        if (!m_values.at(i).trimmed().isEmpty())
            lines << names.at(i) + u'=' + m_values.at(i).trimmed();
    }
    return lines;
}

QString ImportMapping::fileName(Kind kind) {
    return FormIniFileName(QStringLiteral("TfrmImp_") + kindName(kind));
}

ImportMapping ImportMapping::load(Kind kind) {
    IniFile ini(fileName(kind));
    ini.load();
    ImportMapping mapping;
    const QStringList names = items();
    for (int i = 0; i < names.size(); ++i)
        mapping.m_values[i] = ini.value(Section, names.at(i));
    // A file of an older release has the old name and not the new one; once
    // saved under the new name, the new one counts even when left blank.
    // No value of a profile line holds a line break, so it marks a key
    // that is not there.
    const QString absent = QStringLiteral("\n");
    // For each renamed item, the new key counts only when the file lacks it. A file holding only
    // 寄件人始发地=3, for example, gives 始发地 the value "3".
    for (const auto& r : Renamed) {
        const QString now = QString::fromUtf8(r.now);
        if (ini.value(Section, now, absent) == absent)
            mapping.setValue(now, ini.value(Section, QString::fromUtf8(r.old)));
    }
    return mapping;
}

void ImportMapping::save(Kind kind) const {
    // Every item is written, blanks included, so after one save the new names are always present
    // and the old keys stop counting.
    WriteIniStrings(fileName(kind), Section, items(),
                    QStringList(m_values.begin(), m_values.end()));
}
