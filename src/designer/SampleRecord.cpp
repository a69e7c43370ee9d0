/*
 * Supplies the sample values the canvas shows. A single source function, registered through
 * setSource and shared by every SampleRecord, is read once per construction to fill m_items.
 * text() evaluates a formula with a resolver that tries, in order, the stored items, then a
 * guessed value (only when no item carries a value), then the form's print variables. setSource
 * therefore affects only records constructed after it is called.
 */
#include "designer/SampleRecord.h"

#include "core/ValueText.h"
#include "printing/formula/Formula.h"

#include <QDate>
#include <algorithm>

namespace {

// A function-local static, so the source exists on first use and every SampleRecord sees the same
// one; it stays empty until setSource is called.
SampleRecord::Source& source() {
    static SampleRecord::Source s;
    return s;
}

} // namespace

void SampleRecord::setSource(Source s) {
    source() = std::move(s);
}

SampleRecord::SampleRecord(const QString& userOrg) {
    m_form.FUserOrg = userOrg;
    // With no source registered, m_items stays empty.
    if (source())
        m_items = source()();
    // Guessing is on when no item has a non-empty value, including the empty list, because none_of
    // over no items is true. A single filled item turns guessing off for every name, even names no
    // item matches.
    m_builtIn = std::none_of(m_items.begin(), m_items.end(),
                             [](const PrintItemText::Item& i) { return !i.second.isEmpty(); });
}

QString SampleRecord::builtInValue(const QString& name) {
    // Checked in this order: "寄件人手机" is a telephone, not a person.
    static const std::pair<const char16_t*, const char16_t*> guesses[] = {
        {u"单号", u"SF1234567890"},
        {u"手机", u"13800138000"},
        {u"电话", u"0755-86668888"},
        {u"地址", u"广东省深圳市南山区科技园科苑路8号讯美科技广场3号楼12层"},
        {u"邮编", u"518057"},
        {u"公司", u"深圳市示例贸易有限公司"},
        {u"单位", u"深圳市示例贸易有限公司"},
        {u"寄件人姓名", u"李四"},
        {u"姓名", u"张三"},
        {u"数量", u"2"},
        {u"件数", u"2"},
        {u"重量", u"1.5"},
        {u"金额", u"23.00"},
        {u"费", u"23.00"},
        {u"说明", u"服装 2件"},
        {u"内件", u"服装 2件"},
        {u"备注", u"请于工作日派送"},
    };
    // Checked before the table, so any name containing "日期" gets today's date in edit form,
    // whatever other words it has.
    if (name.contains(QStringLiteral("日期")))
        return ValueText::editText(QDate::currentDate());
    // The first entry whose word occurs anywhere in the name wins; "收件人地址", for example, contains
    // "地址" and gets the address entry.
    for (const auto& [word, value] : guesses) {
        if (name.contains(QString::fromUtf16(word)))
            return QString::fromUtf16(value);
    }
    return QString();
}

QString SampleRecord::text(const QString& formula, const QString& displayFormat) const {
    const FormulaResolver resolve = [this](const QString& name, const QString& format) {
        const QString apostrophe = QStringLiteral("'");
        for (const PrintItemText::Item& item : m_items) {
            // Exact name match, first item wins on duplicates; a matching item with an empty value
            // still returns, so a guess is not tried for it.
            if (item.first == name)
                return apostrophe + ValueText::pictured(item.second, format);
        }
        if (m_builtIn) {
            const QString guess = builtInValue(name);
            if (!guess.isEmpty())
                return apostrophe + ValueText::pictured(guess, format);
        }
        // Print variables (page number, print date, user) and, failing
        // those, the name itself, as printing does.
        return m_form.ResolveName(name, format);
    };
    QString result;
    // The evaluator fills `result`, and shown() then formats it for displayFormat.
    EvaluateFormula(formula, displayFormat, nullptr, result, false, resolve);
    return ValueText::shown(result, displayFormat);
}
