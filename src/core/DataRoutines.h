#pragma once

#include "core/SqlCondition.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class DataSet;

// The shared data routines every window uses. They all work on connMain();
// database errors are thrown as AppError carrying the driver's message.
// Statements that take caller values bind them as parameters; the text
// pieces (table, column names, conditions) come from the program itself.

void ExecSQL(const QString& sql);
void ExecSQLParams(const QString& sql, const QVariantList& values, int timeoutSeconds = 0);
// Executes an insert into a table whose key the database numbers and
// returns the key it gave the new row.
QVariant ExecInsertSQL(const QString& sql, const QVariantList& values = {});
// A forward-only query, already executed, positioned before the first row.
QSqlQuery OpenQuery(const QString& sql, const QVariantList& values = {});
void OpenQuery(DataSet& dataSet, const QString& sql);
void OpenQueryParams(DataSet& dataSet, const QString& sql, const QVariantList& values);
bool IsQueryEmpty(const QString& sql, const QVariantList& values = {});
bool TableExists(const QString& table);
bool FieldExists(bool checkTable, const QString& table, const QString& column);
// Whether `field` of `table` has a value LIKE `value` (its wildcards
// count) under the extra condition.
bool RecordExists(const QString& table, const QString& field, const QString& value,
                  const SqlCondition& extraCondition = {});
// First column of the first row converted to `type`, or the empty value of
// that type when there is no row. `whereCondition` follows `whereField`
// ("= ?" with its value); the statement is "where 1=1", then
// "and whereField whereCondition" when the field is given, then the extra
// condition ("and ...").
QVariant GetFieldValue(const QString& whereField, const SqlCondition& whereCondition,
                       const QString& selectExpr, const SqlCondition& extraCondition,
                       const QString& table, QMetaType::Type type);
double SumOfQuery(const DataSet& dataSet, const QString& expression, double defaultValue);
// Several sums over the statement in one pass, in the order given.
QList<double> SumsOfQuery(const DataSet& dataSet, const QStringList& expressions,
                          double defaultValue);

// How GetNextNo makes a number from the stored ones.
struct NumberingRule {
    enum class Kind {
        // The successor of the greatest stored value: by `successor`, or by
        // IncNumStr when that value is an integer; `first` when that gives
        // nothing (no value, or one without a successor).
        SuccessorOfGreatest,
        // `day` as yyyyMMdd followed by the number of rows whose `dayField`
        // falls on that day plus one, in four digits at least.
        DayAndCount,
    };
    Kind kind = Kind::SuccessorOfGreatest;
    std::function<QString(const QString&)> successor = {};
    QString first = {};
    QString dayField = {};
    QDate day = {};
};

// The next number of a sequence, from the rows of `table` whose `field`
// starts with `prefix` (when it is not blank) under the extra condition, by
// `rule`. Every sequence of the program is numbered here; a caller that
// stores the number holds the write lock (an SqlSavepoint) from before this
// call until the number is stored, so another program cannot take the same
// number between the reading and the storing.
QString GetNextNo(const QString& table, const QString& field, const SqlCondition& extraCondition,
                  const QString& prefix, const NumberingRule& rule = {});
QString IncNumStr(const QString& text);
QString PadLeft(const QString& text, int width, QChar fill);

// Filters the data set by `filter` ("and ..." pieces; the leading "and" is
// dropped) and reopens or re-reads it.
void ApplyFilter(DataSet& dataSet, const SqlCondition& filter, bool reopen);
void RefreshAndLocate(DataSet& dataSet, const QString& keyField, const QVariant& keyValue = {});
bool IsDataSetEmpty(const DataSet* dataSet);

bool AskDeleteConfirm(const QString& message = {});
bool IsInteger(const QString& text);
bool IsDateTime(const QString& text);
// Reads a date-time written with the process formats ("yyyy-M-d h:mm:ss",
// date alone, ISO); invalid when it is none of them.
QDateTime StrToDateTimeDef(const QString& text, const QDateTime& fallback = {});
QString RemoveAllOf(const QString& text, const QStringList& parts);
QString FormatElapsed(qint64 milliseconds);
QString RandomLetters(int count);
QString NewUserFieldName(const QString& table, const QString& prefix);
QString MakeUniqueTempDir(const QString& baseFolder);
void DeleteDirTree(const QString& folder);

// Restart machinery: the program block restarts itself after its event loop
// when a restart was requested.
void AskRestart(const QString& message, bool force);
bool RestartRequested();
void SetRestartRequested(bool on);
bool TrimWorkingSet();
QString GetVersionText();
// The two parts GetVersionText noted ("1.0" and "0.0" for 1.0.0.0); empty
// until it ran or when the program has no version.
QString VersionMajorPart();
QString VersionMinorPart();
