/*
 * Holds the state of one print job and turns the names in formulas into text. setTemplate copies
 * the page settings from the template, and setItemValues and setDetailItemsFromDataSet build the
 * name lists. evaluate runs the formula evaluator with ResolveName, reached through resolver, as
 * its source of values.
 */
#include "printing/render/TfrmVchFmt.h"

#include "core/DataSet.h"
#include "core/ValueText.h"
#include "printing/print/PrintItemText.h"
#include "printing/template/Template.h"

TfrmVchFmt::TfrmVchFmt() = default;
TfrmVchFmt::~TfrmVchFmt() = default;

void TfrmVchFmt::setTemplate(std::shared_ptr<const Template> tmpl) {
    m_template = std::move(tmpl);
    // A null template clears the pointer but leaves the code, margins and flags from the previous
    // template.
    if (!m_template)
        return;
    const TemplatePage& page = m_template->page;
    FFmtCode = m_template->code.toUpper();
    FMgnLeft = page.marginLeft;
    FMgnTop = page.marginTop;
    FMgnRight = page.marginRight;
    FMgnBottom = page.marginBottom;
    // Keeps at least one copy per sheet, even when the page record holds 0 or less.
    FPagePerLeaf = std::max(1, page.pagePerLeaf);
    FPrePrinted = page.prePrinted;
}

QString TfrmVchFmt::caption() const {
    return QStringLiteral("Morrowin软件打印系统[%1]").arg(FFmtName.isEmpty() ? FFmtCode : FFmtName);
}

void TfrmVchFmt::setItemValues(const QString& itemValues) {
    FItemValues = PrintItemText::entries(itemValues);
    QStringList names;
    for (const QString& entry : std::as_const(FItemValues))
        names << PrintItemText::nameValue(entry).first;
    FPrintItems = names.join(u';');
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
    // A ';' precedes each label and mid(1) drops the first one: labels A and B give "A;B", and no
    // visible field gives an empty string.
    FDetailItems = labels.mid(1);
}

QString TfrmVchFmt::ResolveName(const QString& name, const QString& displayFormat) const {
    // Print variables, item values and unknown names come back with a leading apostrophe, while
    // data set fields take their text from ValueText::formulaValue.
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
        // A display label is matched before a field name, and the first field carrying that label
        // wins.
        for (int i = 0; i < dataSet->fieldCount() && index < 0; ++i) {
            if (dataSet->field(i).displayLabel == name)
                index = i;
        }
        if (index < 0)
            index = dataSet->fieldIndex(name);
        if (index >= 0) {
            const DataSet::Field& f = dataSet->field(index);
            const QVariant v =
                dataSet->isEmpty() ? QVariant() : dataSet->value(dataSet->recNo(), index);
            return ValueText::formulaValue(f, v, displayFormat);
        }
    }

    // The first entry whose name matches wins.
    for (const QString& entry : FItemValues) {
        const PrintItemText::Item item = PrintItemText::nameValue(entry);
        if (item.first == name)
            return apostrophe + ValueText::pictured(item.second, displayFormat);
    }
    // A name found nowhere comes back as its own text.
    return apostrophe + name;
}

FormulaResolver TfrmVchFmt::resolver() const {
    // The resolver captures this, so it must not be called after this object is destroyed.
    return [this](const QString& name, const QString& displayFormat) {
        return ResolveName(name, displayFormat);
    };
}

QString TfrmVchFmt::evaluate(const QString& formula, const QString& displayFormat) const {
    QString result;
    // The running sums are passed by pointer, so the evaluator works on this object's sumList,
    // together with the data-only flag.
    EvaluateFormula(formula, displayFormat, &sumList, result, FPrePrinted, resolver());
    return result;
}
