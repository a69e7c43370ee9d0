#pragma once

#include "core/DatabaseConfig.h"
#include "support/TestEnv.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The throwaway PostgreSQL cluster scripts/test starts names its socket
// folder and port in TVM_TEST_PG_HOST and TVM_TEST_PG_PORT; without them
// the server cases skip, saying so.
bool TestServerAvailable();
// The test server's settings for database `name` (user tmk, no password).
DatabaseConfig TestServerConfig(const QString& name);

// A new, empty database on the test server, dropped (with any connection
// still on it) when the guard ends.
class ScratchServerDatabase {
public:
    ScratchServerDatabase();
    ~ScratchServerDatabase();
    ScratchServerDatabase(const ScratchServerDatabase&) = delete;
    ScratchServerDatabase& operator=(const ScratchServerDatabase&) = delete;
    QString name() const { return m_name; }
    DatabaseConfig config() const { return TestServerConfig(m_name); }
    // Writes config/Database.ini of the current program folder for it.
    void useForProgram() const;

private:
    QString m_name;
};

// Writes `config` as config/Database.ini of the current program folder.
void WriteDatabaseIni(const DatabaseConfig& config);

enum class Backend { Sqlite, Server };

// One fixture, two back ends: a throwaway program folder whose database is
// the SQLite file or a scratch database on the test server. Suites derive
// from it and are instantiated with TVM_ON_BOTH_BACKENDS.
class OnBothBackends : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool onServer() const { return GetParam() == Backend::Server; }

    std::unique_ptr<TempAppDir> app;
    std::unique_ptr<ScratchServerDatabase> server;
};

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

#define TVM_ON_BOTH_BACKENDS(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(Backend::Sqlite, Backend::Server),         \
                             BackendName)
