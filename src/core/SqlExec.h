#pragma once

#include "core/SqlCondition.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

// The one way a statement reaches the database. The dialect makes the text
// runnable here (":name" and "?" placeholders, "::" for a colon, Jet
// function names) and converts each value as the tables store it; the
// values are bound in order, never spliced. A failure is thrown as AppError
// carrying SqlErrorText. The query comes back executed, forward-only and
// positioned before its first row.
QSqlQuery SqlExec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The same on connMain(); fails with "数据库未连接" while it is closed.
QSqlQuery SqlExec(const QString& sql, const QVariantList& values = {});
// A statement with a condition appended on a line of its own, the
// condition's values bound after `values`.
QSqlQuery SqlExec(const QString& sql, const QVariantList& values, const SqlCondition& condition);

// What the user is told when the database refuses something. A refusal that
// comes from around the statement (another program holding the database,
// rights, disk space, a damaged file) is said in Chinese with what to do
// about it; a refused statement keeps the engine's words, which name the
// mistake (a user's expression of a calculated column, say).
QString SqlErrorText(const QSqlError& error);
// The same for a result code and message of the engine's own interface.
QString SqlErrorText(int engineCode, const QString& engineText);
