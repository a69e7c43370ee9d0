// Opening the browse list over 100 000 stored waybills, the database work
// the browse page does without its widgets: the statement of the filter,
// reading every row it lists into the list, the captions and company names,
// and the footer's count and sums over the whole statement.
//
//   BM_OpenLastSevenDays  the list as the window opens it (the default filter)
//   BM_OpenEverything     after "清除过滤条件": every waybill, with the sums

#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/SqlSavepoint.h"
#include "support/BenchApp.h"
#include "waybills/logic/BrowseFilter.h"
#include "waybills/logic/WaybillPrinting.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

constexpr int kStored = 100000;

// A program folder with the stored waybills (about 100 a day over nearly
// three years) and two user-defined number columns, made once.
struct Database : BenchAppFolder {
    Database() {
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
                "expression) values('expressList','user_fee','运费','Money',0,'')");
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
                "expression) values('expressList','user_pcs','件数','Integer',0,'')");
        TdmMain::PrepareDatabase();
        ExecSQL("insert into shipType(ID,shipName,isDefault) values(1,'顺丰',1),(2,'圆通',0)");
        SqlSavepoint transaction;
        QSqlQuery q(connMain());
        q.prepare("insert into expressList(shipType,FNo,FDate,fromName,fromAdd,fromMPhone,toName,"
                  "toAdd,toMphone,toCity,innerGoods,clientID,FMemo,user_fee,user_pcs)"
                  " values(?,?,?,'总店','杭州市西湖区文三路1号','13900000000',?,?,?,?,'服装',?,"
                  "'工作日派送',?,?)");
        const QDateTime newest = QDateTime::currentDateTime();
        for (int i = 0; i < kStored; ++i) {
            q.bindValue(0, 1 + i % 2);
            q.bindValue(1, QStringLiteral("SF%1").arg(i, 10, 10, QLatin1Char('0')));
            q.bindValue(2, newest.addSecs(-qint64(i) * 864).toString("yyyy-MM-dd HH:mm:ss"));
            q.bindValue(3, QStringLiteral("客户%1").arg(i));
            q.bindValue(4, QStringLiteral("某省某市某区某路%1号").arg(i));
            q.bindValue(5, QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
            q.bindValue(6, QStringLiteral("上海"));
            q.bindValue(7, QStringLiteral("tb_%1").arg(i));
            q.bindValue(8, 8 + i % 20);
            q.bindValue(9, 1 + i % 3);
            q.exec();
        }
        transaction.commit();
    }
};

// What BrowsePage does when its list opens, less the painting.
void OpenList(benchmark::State& state, bool lastSevenDays) {
    static Database db;
    const QList<WaybillColumns::UserColumn> user = WaybillColumns::userColumns();
    const QStringList columns = WaybillColumns::working(user);
    int rows = 0;
    for (auto _ : state) {
        BrowseFilter filter;
        filter.setFields(columns,
                         WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption));
        if (lastSevenDays)
            filter.reset(QDate::currentDate());
        DataSet list;
        list.setReadOnly(true);
        list.setKeyField(QStringLiteral("ID"));
        list.setSql(filter.sql(columns), filter.values());
        list.open();
        WaybillPrinting::labelFields(list, user);
        rows = list.recordCount();
        QStringList sums;
        for (const QString& column : filter.numericColumns())
            sums << QStringLiteral("sum(") + column + u')';
        benchmark::DoNotOptimize(SumsOfQuery(list, sums, 0));
    }
    state.counters["rows"] = rows;
}

void BM_OpenLastSevenDays(benchmark::State& state) {
    OpenList(state, true);
}
BENCHMARK(BM_OpenLastSevenDays)->Unit(benchmark::kMillisecond);

void BM_OpenEverything(benchmark::State& state) {
    OpenList(state, false);
}
BENCHMARK(BM_OpenEverything)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
