#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Brings the database on connMain up to the program's table definitions at
// every start: the definition lines in SchemaDefs (Jet notation, translated
// by SqlDialect), user-defined columns and pick-list tables from customField,
// the staging table expressList_Edit, and the data fix-ups. A database that
// is already up to date is only read, so that a start never waits for, nor
// holds up, another program's writing. Failing statements are thrown as
// AppError; the steps already done stay done.
class SchemaUpgrade {
public:
    // Fills SchemaDefs, the staging table's line included.
    static void BuildDefinitions();
    // Creates missing tables, columns and the lookup indexes, drops user_
    // columns and tables that no definition mentions any longer, then makes
    // the connection's staging table.
    static void ApplyDefinitions();
    // The changes ApplyDefinitions makes to the stored tables, without the
    // staging table: in the caller's transaction when one is open (a
    // restore into a server, whose data and user columns change together).
    static void ApplyTableChanges();
    // True when the stored tables need no change.
    static bool TablesUpToDate();
    // Makes the empty staging table of the connection (a temporary table of
    // its own, seen by no other program or window) from its definition line.
    static void CreateStagingTable();
    static void FixUps();

    // The key columns of `table` in key order, joined by ","; empty when it
    // has none.
    static QString GetPrimaryKeyColumns(const QString& table);

    // Installs the built-in quick-fill rule set `name`. With a version date
    // ("yyyy-M-d") the set is rewritten only when that date is later than the
    // one noted in SysPar.ini, which is then updated; without one it is
    // rewritten at once (restoring the default rules).
    static void InstallQuickWaySet(const QString& name, const QString& version = {});

    // The fixed definition lines.
    static QStringList FixedDefinitions();
    // The definition stored in SchemaDefs under `table` (any case); empty when none.
    static QString Definition(const QString& table);

private:
    using Step = std::function<void()>;
    using Steps = QList<Step>;
    // What ApplyDefinitions has to change, worked out by reading alone.
    static Steps PendingSteps();
    // The changes one definition needs on an existing table whose column
    // names are `existing`.
    static void TableSteps(const QString& table, const QString& definition, QStringList existing,
                           Steps& steps);
    static void AddColumn(const QString& table, const QString& item);
    static void SetDefinition(const QString& table, const QString& definition);
};
