#pragma once

#include <QString>
#include <QStringList>

// Brings the database on connMain up to the program's table definitions at
// every start: the definition lines in SchemaDefs (Jet notation, translated
// by SqlDialect), user-defined columns and pick-list tables from customField,
// the staging table expressList_Edit, and the data fix-ups. Failing
// statements are thrown as AppError; the steps already done stay done.
class SchemaUpgrade {
public:
    // Fills SchemaDefs; drops expressList_Edit so that it is rebuilt empty.
    static void BuildDefinitions();
    // Creates missing tables, columns and the lookup indexes, drops user_
    // columns and tables that no definition mentions any longer.
    static void ApplyDefinitions();
    // Applies one definition to an existing table whose column names are
    // `existing`; the names met in the definition are removed from it.
    static void ApplyTable(const QString& table, const QString& definition, QStringList& existing);
    static void FixUps();

    // The key columns of `table` in key order, joined by ","; empty when it
    // has none.
    static QString GetPrimaryKeyColumns(const QString& table);

    // Installs the built-in quick-fill rule set `name`. With a version date
    // ("yyyy-M-d") the set is rewritten only when that date is later than the
    // one noted in SysPar.ini, which is then updated; without one it is
    // rewritten at once (restoring the default rules).
    static void InstallQuickWaySet(const QString& name, const QString& version = {});

    // The twelve fixed definition lines.
    static QStringList FixedDefinitions();
    // The definition stored in SchemaDefs under `table` (any case); empty when none.
    static QString Definition(const QString& table);

private:
    static void AddColumn(const QString& table, const QString& item);
    static void SetDefinition(const QString& table, const QString& definition);
};
