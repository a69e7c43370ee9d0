#pragma once

// What the benchmark programs share: a program folder with a fresh database,
// and their main function.

#include "core/AppPaths.h"
#include "core/TdmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// A program folder in a temporary directory, with the database a first
// start makes; everything goes with the object.
struct BenchAppFolder {
    QTemporaryDir dir;
    BenchAppFolder() {
        SetAppDir(dir.path());
        QFile(DbFileName).open(QIODevice::WriteOnly);
        CreateAppFolders();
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
