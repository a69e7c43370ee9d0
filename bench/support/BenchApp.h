#pragma once

// What the benchmark programs share: a program folder with a fresh database,
// and their main function.

#include "core/AppPaths.h"
#include "core/Settings.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// With TVM_BENCH_PG_HOST (a socket folder or host) and TVM_BENCH_PG_PORT
// set, the benchmarks run on a new database of that PostgreSQL server, as
// user tmk (scripts/pg-cluster makes such a server), instead of the SQLite
// file: the same figures for a shop with several desks.
inline void UseBenchServer() {
    static int made = 0;
    const QString host = qEnvironmentVariable("TVM_BENCH_PG_HOST");
    const QString port = qEnvironmentVariable("TVM_BENCH_PG_PORT", QStringLiteral("5432"));
    const QString name =
        QStringLiteral("tvmbench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench_admin");
        admin.setHostName(host);
        admin.setPort(port.toInt());
        admin.setDatabaseName(QStringLiteral("postgres"));
        admin.setUserName(QStringLiteral("tmk"));
        if (admin.open())
            SqlExec(admin, QStringLiteral("create database ") + name);
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    WriteIniStrings(ConfigDir + QStringLiteral("Database.ini"), QStringLiteral("DATABASE"),
                    {QStringLiteral("Driver"), QStringLiteral("Host"), QStringLiteral("Port"),
                     QStringLiteral("Name"), QStringLiteral("User")},
                    {QStringLiteral("QPSQL"), host, port, name, QStringLiteral("tmk")});
}

// A program folder in a temporary directory, with the database a first
// start makes; everything goes with the object.
struct BenchAppFolder {
    QTemporaryDir dir;
    BenchAppFolder() {
        SetAppDir(dir.path());
        QFile(DbFileName).open(QIODevice::WriteOnly);
        CreateAppFolders();
        if (!qEnvironmentVariable("TVM_BENCH_PG_HOST").isEmpty())
            UseBenchServer();
        TdmMain::PrepareDatabase();
    }
};

// Runs the benchmarks named on the command line inside an application
// object of the given kind.
template <class Application = QCoreApplication> int RunBenchmarks(int argc, char** argv) {
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
