/*
 * Lets tests run on either SQLite or a PostgreSQL test server. The server is found through
 * TVM_TEST_PG_HOST and TVM_TEST_PG_PORT and is used as the fixed user "tmk". Each
 * ScratchServerDatabase makes its own database through an admin connection to the maintenance
 * database, drops it again on destruction, and writes its settings to the program's database ini.
 * The OnBothBackends fixture builds a TempAppDir and, for the server backend, a scratch database;
 * TearDown closes the program's connection before dropping anything.
 */
#include "support/TwoBackends.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/Settings.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"

#include <QCoreApplication>
#include <QSqlDatabase>

namespace {

const QString kAdminConnection = QStringLiteral("tvm_test_server_admin");

// Runs `sql` on the server's maintenance database, where databases are
// made and dropped.
void adminExec(const QString& sql) {
    {
        // The admin connection is registered once and reused; it is opened only while it is
        // closed.
        QSqlDatabase db =
            QSqlDatabase::contains(kAdminConnection)
                ? QSqlDatabase::database(kAdminConnection, false)
                : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdminConnection);
        if (!db.isOpen()) {
            const DatabaseConfig c = TestServerConfig(QStringLiteral("postgres"));
            db.setHostName(c.host);
            db.setPort(c.port);
            db.setDatabaseName(c.name);
            db.setUserName(c.user);
            // The failed connection stays registered, so the next call tries to open it again.
            if (!db.open())
                throw AppError(QStringLiteral("测试服务器无法连接"));
        }
        SqlExec(db, sql);
    }
}

} // namespace

bool TestServerAvailable() {
    return !qEnvironmentVariable("TVM_TEST_PG_HOST").isEmpty() &&
           QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

DatabaseConfig TestServerConfig(const QString& name) {
    DatabaseConfig c;
    c.driver = QStringLiteral("QPSQL");
    c.host = qEnvironmentVariable("TVM_TEST_PG_HOST");
    c.port = qEnvironmentVariableIntValue("TVM_TEST_PG_PORT");
    // An unset or non-numeric variable reads as 0, so the standard port 5432 is used.
    if (c.port == 0)
        c.port = 5432;
    c.name = name;
    c.user = QStringLiteral("tmk");
    return c;
}

ScratchServerDatabase::ScratchServerDatabase() {
    static int made = 0;
    // The process id and a per-process counter keep names apart; for example, the second scratch
    // database of process 4321 is tvmt_4321_2.
    m_name = QStringLiteral("tvmt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    // A database left over from an earlier run that had the same process id is dropped first;
    // force drops it even while sessions are still connected.
    adminExec(QStringLiteral("drop database if exists ") + m_name +
              QStringLiteral(" with (force)"));
    adminExec(QStringLiteral("create database ") + m_name);
}

ScratchServerDatabase::~ScratchServerDatabase() {
    // Errors are swallowed so that the destructor never throws.
    try {
        adminExec(QStringLiteral("drop database if exists ") + m_name +
                  QStringLiteral(" with (force)"));
    } catch (const AppError&) {
        // The cluster goes with the test run anyway.
    }
}

void ScratchServerDatabase::useForProgram() const {
    WriteDatabaseIni(config());
}

void WriteDatabaseIni(const DatabaseConfig& c) {
    // Six keys go under the DATABASE section, with the port written as decimal text.
    WriteIniStrings(DatabaseConfig::fileName(), QStringLiteral("DATABASE"),
                    {QStringLiteral("Driver"), QStringLiteral("Host"), QStringLiteral("Port"),
                     QStringLiteral("Name"), QStringLiteral("User"), QStringLiteral("SslMode")},
                    {c.driver, c.host, QString::number(c.port), c.name, c.user, c.sslMode});
}

void OnBothBackends::SetUp() {
    // The skip comes before anything is made, so a skipped test leaves nothing to clean up.
    if (onServer() && !TestServerAvailable())
        GTEST_SKIP() << "no test server: scripts/test starts one (TVM_TEST_PG_HOST)";
    // The program folder is made before the server settings are written, so it is in place when
    // the ini is written.
    app = std::make_unique<TempAppDir>();
    if (onServer()) {
        server = std::make_unique<ScratchServerDatabase>();
        server->useForProgram();
    }
}

void OnBothBackends::TearDown() {
    // The program's connection is closed first, then the scratch database is dropped, then the
    // temporary folder is removed.
    TdmMain::closeConnection();
    server.reset();
    app.reset();
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    // Used by gtest as the suffix that names each backend's instance of a test.
    return info.param == Backend::Server ? "Server" : "Sqlite";
}
