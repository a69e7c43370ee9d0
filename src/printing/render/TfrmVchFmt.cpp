#include "printing/render/TfrmVchFmt.h"

#include "core/DataSet.h"
#include "printing/render/DisplayDateTime.h"
#include "printing/template/Template.h"

#include <QMetaType>
#include <QRegularExpression>
#include <cmath>

namespace {

bool isNumericType(int id) {
    switch (id) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// SQLite keeps dates as ISO text; such a value is a date whatever the column says.
bool looksLikeStoredDate(const QVariant& v) {
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    return v.metaType().id() == QMetaType::QString && iso.match(v.toString()).hasMatch();
}

bool isDateType(int id) {
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

// Numbers reach the evaluator as general floating-point text.
QString generalNumber(double v) {
    return QString::number(v, 'g', 15);
}

} // namespace

TfrmVchFmt::TfrmVchFmt() = default;
TfrmVchFmt::~TfrmVchFmt() = default;

void TfrmVchFmt::setTemplate(std::shared_ptr<const Template> tmpl) {
    m_template = std::move(tmpl);
    if (!m_template)
        return;
    const TemplatePage& page = m_template->page;
    FFmtCode = m_template->code.toUpper();
    FMgnLeft = page.marginLeft;
    FMgnTop = page.marginTop;
    FMgnRight = page.marginRight;
    FMgnBottom = page.marginBottom;
    FPagePerLeaf = std::max(1, page.pagePerLeaf);
    FPrePrinted = page.prePrinted;
}

QString TfrmVchFmt::caption() const {
    return QStringLiteral("Morrowin软件打印系统[%1]").arg(FFmtCode);
}

void TfrmVchFmt::setItemValues(const QString& itemValues) {
    FItemValues.clear();
    FPrintItems.clear();
    if (itemValues.trimmed().isEmpty())
        return;
    QString rest = itemValues;
    if (rest.startsWith(QLatin1Char('|')))
        rest.remove(0, 1);
    rest += QLatin1Char('|');
    QString names;
    int start = 0;
    for (int bar = rest.indexOf(QLatin1Char('|')); bar >= 0;
         bar = rest.indexOf(QLatin1Char('|'), start)) {
        const QString piece = rest.mid(start, bar - start);
        start = bar + 1;
        FItemValues << piece;
        names += QLatin1Char(';') + piece.section(QLatin1Char('@'), 0, 0);
    }
    FPrintItems = names.mid(1);
}

void TfrmVchFmt::setDetailItemsFromDataSet() {
    QString labels;
    if (dataSet) {
        for (int i = 0; i < dataSet->fieldCount(); ++i) {
            const DataSet::Field& f = dataSet->field(i);
            if (f.visible)
                labels += QLatin1Char(';') + f.displayLabel;
        }
    }
    FDetailItems = labels.mid(1);
}

QString TfrmVchFmt::ResolveName(const QString& name, const QString& displayFormat) const {
    const QString apostrophe = QStringLiteral("'");
    if (name == QStringLiteral("页号"))
        return apostrophe + QString::number(pageNumber);
    if (name == QStringLiteral("页数"))
        return apostrophe + QString::number(pageCount);
    if (name == QStringLiteral("分类页号"))
        return apostrophe + QString::number(classPageNumber);
    if (name == QStringLiteral("分类页数"))
        return apostrophe + QString::number(classPageCount);
    if (name == QStringLiteral("打印日期"))
        return apostrophe + FormatDisplayDateTime(clock(), displayFormat);
    if (name == QStringLiteral("软件使用单位"))
        return apostrophe + FUserOrg;

    if (dataSet && dataSet->isActive()) {
        int index = -1;
        for (int i = 0; i < dataSet->fieldCount() && index < 0; ++i) {
            if (dataSet->field(i).displayLabel == name)
                index = i;
        }
        if (index < 0)
            index = dataSet->fieldIndex(name);
        if (index >= 0) {
            const DataSet::Field& f = dataSet->field(index);
            const QVariant v = dataSet->isEmpty() ? QVariant() : dataSet->value(f.name);
            int type = f.type.isValid() ? f.type.id() : QMetaType::UnknownType;
            if (type == QMetaType::UnknownType || type == QMetaType::QString) {
                // SQLite reports the stored type per value; trust a real number.
                const int vt = v.metaType().id();
                if (isNumericType(vt) && type == QMetaType::UnknownType)
                    type = vt;
            }
            if (isNumericType(type)) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                return generalNumber(ok ? d : 0.0);
            }
            if (isDateType(type) || looksLikeStoredDate(v)) {
                if (v.isNull())
                    return apostrophe;
                QDateTime dt;
                if (v.metaType().id() == QMetaType::QDateTime)
                    dt = v.toDateTime();
                else if (v.metaType().id() == QMetaType::QDate)
                    dt = QDateTime(v.toDate(), QTime(0, 0));
                else if (const auto parsed = ParseDisplayDateTime(v.toString()))
                    dt = *parsed;
                else
                    return apostrophe + v.toString();
                return apostrophe + FormatDisplayDateTime(dt, displayFormat);
            }
            return apostrophe + v.toString();
        }
    }

    for (const QString& entry : FItemValues) {
        const int at = entry.indexOf(QLatin1Char('@'));
        const QString key = at < 0 ? entry : entry.left(at);
        if (key != name)
            continue;
        QString value = at < 0 ? QString() : entry.mid(at + 1);
        if (!displayFormat.trimmed().isEmpty()) {
            bool isNumber = false;
            value.toDouble(&isNumber);
            if (const auto dt = isNumber ? std::nullopt : ParseDisplayDateTime(value))
                value = FormatDisplayDateTime(*dt, displayFormat);
            else if (isNumber)
                ApplyDisplayFormat(value, displayFormat);
        }
        return apostrophe + value;
    }
    return apostrophe + name;
}

FormulaResolver TfrmVchFmt::resolver() const {
    return [this](const QString& name, const QString& displayFormat) {
        return ResolveName(name, displayFormat);
    };
}

QString TfrmVchFmt::evaluate(const QString& formula, const QString& displayFormat) const {
    QString result;
    EvaluateFormula(formula, displayFormat, &sumList, result, FPrePrinted, resolver());
    return result;
}
