// Formula evaluations per second for the mix a waybill template prints:
// plain data items, IF with a comparison, an amount in capitals, a page sum
// and a string join.
#include "core/ValueText.h"
#include "printing/formula/Formula.h"

#include <QHash>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// Text items are stored with a leading apostrophe and numbers bare; a name missing from the table
// resolves to a lone apostrophe, not to an empty string.
struct Record {
    QHash<QString, QString> items{
        {QStringLiteral("收件人"), QStringLiteral("'张三")},
        {QStringLiteral("收件省"), QStringLiteral("'浙江省")},
        {QStringLiteral("收件市"), QStringLiteral("'杭州市")},
        {QStringLiteral("收件地址"), QStringLiteral("'西湖区文三路100号")},
        {QStringLiteral("运费"), QStringLiteral("12.5")},
        {QStringLiteral("数量"), QStringLiteral("3")},
        {QStringLiteral("单号"), QStringLiteral("'SF1234567890")},
        {QStringLiteral("发货日期"), QStringLiteral("'2026-12-13")},
    };
    // Holds the page and total figures that the SumByPage formula in the mix reads.
    SumList sums;
    FormulaResolver resolver = [this](const QString& name, const QString&) {
        return items.value(name, QStringLiteral("'"));
    };

    // The page sum 37.5 is the three counted waybills times the 12.5 freight. Keys are a function
    // name, '@' and an item name, and the count has an empty item name.
    Record() {
        sums.setValue(QStringLiteral("CountByPage@"), QStringLiteral("3"));
        sums.setValue(QStringLiteral("SumByPage@运费"), QStringLiteral("37.5"));
        sums.setValue(QStringLiteral("SumByTotal@运费"), QStringLiteral("112.5"));
    }
};

// The eight formulas are built once in a function-local static and shared by both formula
// benchmarks, so BM_FormulaEach can index them.
const QStringList& mix() {
    static const QStringList formulas{
        QStringLiteral("收件人"),
        QStringLiteral("单号"),
        QStringLiteral("IF(运费>10,'到付','现付')"),
        QStringLiteral("SmallToBig(运费*数量)"),
        QStringLiteral("SumByPage(运费)"),
        QStringLiteral("收件省+收件市+收件地址"),
        QStringLiteral("'单号：'+单号"),
        QStringLiteral("DateToChi(发货日期,'YYYY年MM月DD日')"),
    };
    return formulas;
}

// One pass evaluates all eight formulas in turn, so the items-per-second figure counts formulas,
// not passes.
void BM_FormulaMix(benchmark::State& state) {
    Record record;
    const QStringList& formulas = mix();
    QString result;
    for (auto _ : state) {
        for (const QString& f : formulas) {
            EvaluateFormula(f, QStringLiteral("0.00"), &record.sums, result, false,
                            record.resolver);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * formulas.size());
}
BENCHMARK(BM_FormulaMix);

void BM_FormulaEach(benchmark::State& state) {
    Record record;
    // state.range(0) selects a formula by its index in mix(). The DenseRange(0, 7) below must
    // cover exactly its eight entries; a longer list needs a wider range, and a shorter one would
    // index past its end.
    const QString& f = mix()[state.range(0)];
    state.SetLabel(f.toStdString());
    QString result;
    for (auto _ : state) {
        EvaluateFormula(f, QStringLiteral("0.00"), &record.sums, result, false, record.resolver);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaEach)->DenseRange(0, 7);

void BM_DisplayFormat(benchmark::State& state) {
    QString text;
    for (auto _ : state) {
        // The text is reset on every pass, so each call formats the same raw number rather than
        // the previous pass's output.
        text = QStringLiteral("1234567.891");
        ApplyDisplayFormat(text, QStringLiteral("#,##0.00;(#,##0.00);'零'"));
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayFormat);

} // namespace

BENCHMARK_MAIN();
