#pragma once

// A program folder with a real, empty database for the harnesses whose
// reader stores what it reads. Each input runs inside a transaction that is
// rolled back, so the database stays empty and every input meets the same one.

#include "FuzzInput.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/SqlSavepoint.h"
#include "core/TdmMain.h"

#include <QDir>

inline void OpenFuzzDatabase() {
    const QString dir = FuzzWorkDir().filePath(QStringLiteral("app"));
    QDir().mkpath(dir);
    SetAppDir(dir);
    QFile db(DbFileName);
    if (!db.open(QIODevice::WriteOnly))
        abort();
    db.close();
    CreateAppFolders();
    try {
        TdmMain::PrepareDatabase();
        // Nothing here must survive a crash.
        ExecSQL(QStringLiteral("pragma synchronous=off"));
    } catch (const AppError& e) {
        qFatal("%s", e.what());
    }
}

// Runs `f` in a transaction that is rolled back afterwards, whatever it
// stored; a refusal is checked for its message.
template <typename F> void InRolledBackTransaction(F&& f) {
    SqlSavepoint transaction;
    try {
        f();
    } catch (const AppError& e) {
        CheckRefusal(e);
    }
    transaction.rollback();
}
