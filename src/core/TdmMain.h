#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The data module: owner of the one database connection `connMain` that
// every window and routine uses, and of the start-up steps that bring the
// database up to date.
class TdmMain {
public:
    // Opens DbFileName as connMain (closing an open one first) and registers
    // the Jet-style SQL functions on it. Returns false with the driver's
    // message in `error` when the file cannot be opened.
    static bool openConnection(const QString& fileName, QString* error = nullptr);
    static void closeConnection();
    static bool isOpen();
    static QSqlDatabase connMain();

    // The creation handler: weekly compaction, connect, build and apply the
    // schema definitions, data fix-ups. Shows the connection failure message
    // itself and returns false then (the program must end). A failing schema
    // or fix-up statement is thrown as AppError after the steps already done.
    // `beforeMessage` runs before the connection failure is shown (the
    // start-up hides its loading form there).
    static bool DataModuleCreate(const std::function<void()>& beforeMessage = {});

    // Compacts `fileName` in place unless another instance holds it (its
    // lock file exists) or another program is using it (SQLite's exclusive
    // lock cannot be had within a moment). True when it was compacted.
    static bool CompactDatabase(const QString& fileName, const QString& password);
    // The name of the lock file a running instance holds for `fileName`.
    static QString lockFileName(const QString& fileName);

    // Opens DbFileName and brings it to the current schema with its fix-ups,
    // without compaction and without showing anything: a ready database for
    // tools, tests and benchmarks. Failures are thrown as AppError.
    static void PrepareDatabase();

    // Called once after the schema step has made the tables of a new
    // database: the printing layer puts its example template there. A
    // database counts as new while it has no template list.
    static void setNewDatabaseHook(std::function<void()> hook);
};

// Shortcut used everywhere: the program's connection.
QSqlDatabase connMain();
