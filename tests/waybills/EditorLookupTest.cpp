#include "EditorFixture.h"

#include "waybills/logic/WaybillEditor.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// Every statement the connection prepares while it is alive, as written.
class StatementLog {
public:
    StatementLog() {
        const QVariant h = connMain().driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(h.data());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::note, this);
    }
    ~StatementLog() {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    bool attached() const { return m_db != nullptr; }
    const QStringList& statements() const { return m_statements; }

    // The steps of the database's plan for `sql` that read the whole
    // waybill list or sort it; its parameters are left unbound.
    QStringList slowSteps(const QString& sql) const {
        static const QRegularExpression slow(
            QStringLiteral("SCAN expressList$|SCAN expressList |TEMP B-TREE"));
        QStringList steps;
        sqlite3_stmt* plan = nullptr;
        const QByteArray text = "explain query plan " + sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &plan, nullptr) != SQLITE_OK)
            return {QStringLiteral("no plan: ") + QString::fromUtf8(sqlite3_errmsg(m_db))};
        while (sqlite3_step(plan) == SQLITE_ROW) {
            const QString detail =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
            if (slow.match(detail).hasMatch())
                steps << detail;
        }
        sqlite3_finalize(plan);
        return steps;
    }

private:
    static int note(unsigned, void* self, void* stmt, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql)
            static_cast<StatementLog*>(self)->m_statements << QString::fromUtf8(sql);
        return 0;
    }

    sqlite3* m_db = nullptr;
    QStringList m_statements;
};

class EditorLookupTest : public EditorFixture {};

// A shop's list grows to a hundred thousand waybills; what the editor looks
// up on every save must find its rows without reading the whole list.
TEST_F(EditorLookupTest, SaveLooksUpTheWaybillListThroughIndexes) {
    addCompany(1, "顺丰", true);
    addCompany(2, "圆通");
    addSender("总店", "杭州", true);
    for (int i = 0; i < 50; ++i)
        addWaybill(1 + i % 2, QStringLiteral("SF%1").arg(i, 4, 10, QLatin1Char('0')),
                   QStringLiteral("客户%1").arg(i), QDateTime::currentDateTime().addDays(-i),
                   QStringLiteral("tb_%1").arg(i));
    setRepeatCheck("1", "30");

    WaybillEditor editor;
    editor.prepare();
    StatementLog log;
    ASSERT_TRUE(log.attached());
    for (const char* mode : {"0", "1", "3"}) {
        WriteComSys("BILLNONEWTYPE", mode);
        editor.append();
        editor.setColumnValues({{"shipType", "圆通"}, {"toName", "新客户"}, {"clientID", "c1"}});
        prompts->answerYes();
        ASSERT_TRUE(editor.save(false)) << mode;
    }
    editor.step(false);

    QStringList checked;
    static const QRegularExpression readsList(
        QStringLiteral("^\\s*select\\b.*\\bfrom expressList\\b(?!_)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const QString& sql : log.statements()) {
        if (!readsList.match(sql).hasMatch() || checked.contains(sql))
            continue;
        checked << sql;
        EXPECT_EQ(log.slowSteps(sql).join("; ").toStdString(), "") << sql.toStdString();
    }
    // The number proposals of the modes and the repeat check were among them.
    EXPECT_GE(checked.size(), 4);
}

} // namespace
