// Saving waybills one after another through the waybill editor (no
// widgets), on a database that already holds 100 000 of them: defaults,
// proposed number, checks (the repeat check over the whole history, the
// default setting) and the store, as the "保存" button does.

#include "core/DataRoutines.h"
#include "core/SqlSavepoint.h"
#include "support/BenchApp.h"
#include "waybills/logic/WaybillEditor.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

constexpr int kStored = 100000;

// A program folder with the stored waybills, made once for all runs.
struct Database : BenchAppFolder {
    Database() {
        ExecSQL("insert into shipType(ID,shipName,isDefault) values(1,'顺丰',1),(2,'圆通',0)");
        ExecSQL("insert into fromInfo(FName,fromName,fromAdd,isDefault) "
                "values('总店','总店','杭州',1)");
        SqlSavepoint transaction;
        QSqlQuery q(connMain());
        q.prepare("insert into expressList(shipType,FNo,FDate,toName,toAdd,clientID,fromName)"
                  " values(?,?,?,?,?,?,?)");
        const QDateTime start = QDateTime::currentDateTime().addDays(-400);
        for (int i = 0; i < kStored; ++i) {
            q.bindValue(0, 1 + i % 2);
            q.bindValue(1, QStringLiteral("SF%1").arg(i, 10, 10, QLatin1Char('0')));
            q.bindValue(2, start.addSecs(i * 300).toString("yyyy-MM-dd HH:mm:ss"));
            q.bindValue(3, QStringLiteral("客户%1").arg(i));
            q.bindValue(4, QStringLiteral("某省某市某区某路%1号").arg(i));
            q.bindValue(5, QStringLiteral("tb_%1").arg(i));
            q.bindValue(6, QStringLiteral("总店"));
            q.exec();
        }
        transaction.commit();
    }
};

void BM_SaveNewWaybill(benchmark::State& state) {
    static Database db;
    WaybillEditor editor;
    editor.prepare();
    // New recipients in every repetition too, so no repeat question stops a save.
    static int n = 0;
    const int first = n;
    for (auto _ : state) {
        editor.append();
        editor.setColumnValues({{QStringLiteral("toName"), QStringLiteral("新客户%1").arg(n)},
                                {QStringLiteral("toAdd"), QStringLiteral("北京市海淀区")},
                                {QStringLiteral("clientID"), QStringLiteral("new_%1").arg(n)}});
        if (!editor.save(false))
            state.SkipWithError("a question stopped the save");
        ++n;
    }
    state.counters["saves"] = n - first;
}
BENCHMARK(BM_SaveNewWaybill)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
