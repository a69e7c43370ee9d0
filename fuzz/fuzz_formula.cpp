// libFuzzer harness: any formula text, with any display format, must end in
// a value, "#语法" or an AppError, never in a crash or a hang.
#include "core/AppError.h"
#include "core/ValueText.h"
#include "printing/formula/Formula.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // First line: display format; the rest: the formula. The flag byte picks
    // the data-only mode and whether a resolver is present.
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype newline = input.indexOf(u'\n');
    const QString format = newline < 0 ? QString() : input.left(newline);
    const QString formula = newline < 0 ? input : input.mid(newline + 1);

    SumList sums;
    sums.setValue(QStringLiteral("SumByPage@a"), QStringLiteral("12.5"));
    sums.setValue(QStringLiteral("CountByPage@"), QStringLiteral("3"));
    const FormulaResolver resolver = [](const QString& name, const QString&) {
        if (name == u"d")
            return QStringLiteral("'2008-01-20");
        if (name == u"n")
            return QStringLiteral("-1234.5");
        return QStringLiteral("'") + name.left(8);
    };
    QString result;
    try {
        EvaluateFormula(formula, format, &sums, result, flags & 1,
                        (flags & 2) ? resolver : FormulaResolver());
    } catch (const AppError&) {
    }
    QString text = formula;
    ApplyDisplayFormat(text, format);
    return 0;
}
