#include "core/AppError.h"
#include "core/SqlExec.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A connection of its own on `file`, removed again with the object.
class Connection {
public:
    Connection(const QString& file, const QString& name, const QString& options = {})
        : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        db.open();
    }
    ~Connection() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

// The engine's English never reaches the user for what the user can act on:
// each of these refusals is produced for real and must come out in Chinese
// with what to do.
TEST(SqlErrorText, RefusalsFromAroundTheStatementAreToldInChinese) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    Connection setup(file, QStringLiteral("setup"));
    SqlExec(setup.db(), QStringLiteral("create table t(v blob)"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }

    struct Case {
        const char* what;
        QString file;
        QString options;
        std::function<void(const QSqlDatabase&)> before;
        QString sql;
        QString expected; // the beginning of the Chinese text
        QString english;  // what SQLite itself would have said
    };
    Connection holder(file, QStringLiteral("holder"));
    const Case cases[] = {
        {"another connection holds the lock", file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"),
         [&](const QSqlDatabase&) { SqlExec(holder.db(), QStringLiteral("begin exclusive")); },
         QStringLiteral("select count(*) from t"), QStringLiteral("数据库正被另一个程序使用"),
         QStringLiteral("database is locked")},
        {"read-only",
         file,
         QStringLiteral("QSQLITE_OPEN_READONLY"),
         {},
         QStringLiteral("insert into t values(1)"),
         QStringLiteral("数据库文件是只读的"),
         QStringLiteral("readonly")},
        {"full",
         file,
         {},
         [](const QSqlDatabase& db) { SqlExec(db, QStringLiteral("pragma max_page_count=3")); },
         QStringLiteral("insert into t values(zeroblob(100000))"),
         QStringLiteral("磁盘空间不足"),
         QStringLiteral("full")},
        {"not a database",
         garbage,
         {},
         {},
         QStringLiteral("select * from sqlite_master"),
         QStringLiteral("数据库文件已损坏"),
         QStringLiteral("not a database")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection conn(c.file, QStringLiteral("case%1").arg(++n), c.options);
        if (c.before)
            c.before(conn.db());
        const QString text = AppErrorText([&] { SqlExec(conn.db(), c.sql); });
        EXPECT_TRUE(text.startsWith(c.expected)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.english, Qt::CaseInsensitive)) << text.toStdString();
        QSqlQuery(QStringLiteral("rollback"), holder.db()); // lets go, when it held on
    }

    // A mistake in the statement itself is named in the engine's words.
    const QString mistake =
        AppErrorText([&] { SqlExec(setup.db(), QStringLiteral("select nosuchcolumn from t")); });
    EXPECT_TRUE(mistake.contains(QStringLiteral("nosuchcolumn"))) << mistake.toStdString();
}
