/*
 * Fills a combo box from one table by building a select statement. The table, the display list and
 * the key are spliced into the SQL text, so each is checked first and must be a plain name. Only
 * the extra condition's values are passed separately. When the key is a different column from the
 * display list, it is appended as the last selected column and also sets the order. The combo is
 * cleared only after the statement has run.
 */
#include "widgets/FillComboFromTable.h"

#include "core/AppError.h"
#include "core/SqlExec.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool isName(const QString& s) {
    // The first character must be an ASCII letter, an underscore or a character from U+0080 to
    // U+FFFF, and the rest must be word characters. So "order_no" passes while "1x", "a.b" and an
    // empty string fail. Surrounding spaces are trimmed before matching.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_\\x{80}-\\x{FFFF}][\\w]*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return name.match(s.trimmed()).hasMatch();
}

// "a, b as c" style lists of column names, each with an optional alias.
bool isFieldList(const QString& list) {
    static const QRegularExpression alias(QStringLiteral("\\s+as\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QStringList pieces = part.trimmed().split(alias);
        // "code as c as d" splits into three pieces and is refused. A part without an alias gives
        // one piece, and an empty part fails isName.
        if (pieces.size() > 2)
            return false;
        for (const QString& p : pieces)
            if (!isName(p))
                return false;
    }
    return true;
}

} // namespace

void FillComboFromTable(QComboBox* combo, const QString& displayFields, const QString& keyField,
                        const QString& table, const SqlCondition& extraCondition, int itemIndex) {
    const QString key = keyField.trimmed();
    if (!isName(table) || !isFieldList(displayFields) || (!key.isEmpty() && !isName(key)))
        throw AppError(QStringLiteral("无效的表名或字段名：") + table + QLatin1Char(' ') +
                       displayFields + QLatin1Char(' ') + keyField);
    QString fields = displayFields;
    QString order;
    // Example: displayFields "name" and key "Name" compare equal ignoring case, so no column is
    // added and each item's key is its own display value from column 0.
    const bool separateKey =
        !key.isEmpty() && key.compare(displayFields.trimmed(), Qt::CaseInsensitive) != 0;
    if (separateKey) {
        fields += QLatin1Char(',') + key;
        order = QStringLiteral(" order by ") + key;
    }
    QSqlQuery q = SqlExec(QStringLiteral("select ") + fields + QStringLiteral(" from ") + table +
                              QStringLiteral(" where 1=1 ") + extraCondition.text() + order,
                          extraCondition.values());
    combo->clear();
    while (q.next()) {
        const QString text = q.value(0).toString();
        // Rows with a blank display text add no item, so item indexes (and itemIndex) count only
        // the kept rows.
        if (text.trimmed().isEmpty())
            continue;
        if (key.isEmpty())
            combo->addItem(text);
        else
            combo->addItem(text, separateKey ? q.value(q.record().count() - 1) : q.value(0));
    }
    // An out-of-range index, including any negative one, leaves the selection as adding the items
    // made it.
    if (itemIndex >= 0 && itemIndex < combo->count())
        combo->setCurrentIndex(itemIndex);
}
