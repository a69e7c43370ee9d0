/*
 * Stores the print engine's counts and sums as "name=value" lines with case-insensitive lookup,
 * and runs one top-level formula. EvaluateFormula trims the text, drops one leading '=', and has a
 * FormulaEvaluator read the rest as a single argument. A syntax error is written into the result
 * as '#' plus its message, while any other exception reaches the caller.
 */
#include "printing/formula/Formula.h"

#include "printing/formula/FormulaEvaluator.h"

namespace {

// Index of the line "name=value" whose name matches without regard to case.
qsizetype lineOf(const QStringList& lines, QStringView name) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The '=' must stand right after the name's length, so "Sum" does not match "SumX=1"; the
        // first matching line wins.
        if (line.size() > name.size() && line[name.size()] == u'=' &&
            QStringView(line).left(name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString SumList::value(const QString& name) const {
    const qsizetype i = lineOf(m_lines, name);
    return i < 0 ? QString() : m_lines[i].mid(name.size() + 1);
}

void SumList::setValue(const QString& name, const QString& value) {
    const qsizetype i = lineOf(m_lines, name);
    // A replaced line takes the new spelling of the name.
    QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        m_lines.append(std::move(line));
    else
        m_lines[i] = std::move(line);
}

bool SumList::contains(const QString& name) const {
    return lineOf(m_lines, name) >= 0;
}

void EvaluateFormula(const QString& expression, const QString& displayFormat,
                     const SumList* sumList, QString& result, bool dataOnly,
                     const FormulaResolver& resolver) {
    QString text = expression.trimmed();
    if (text.isEmpty()) {
        result.clear();
        return;
    }
    if (text.startsWith(u'='))
        text.remove(0, 1);
    const FormulaContext context{displayFormat, sumList, dataOnly, &resolver};
    try {
        FormulaEvaluator evaluator(context);
        qsizetype pos = 0;
        bool comma = false;
        QString value = evaluator.argument(text, pos, &comma);
        // A formula is one expression: a comma at its top level is an error
        // even when nothing follows it.
        if (comma || pos < text.size())
            throw EFmlEval();
        result = std::move(value);
    } catch (const EFmlEval& e) {
        // A syntax error thus gives "#语法"; an AppError from a failed conversion is not caught
        // here.
        result = QLatin1Char('#') + e.message();
    }
}
