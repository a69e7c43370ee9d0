/*
 * Gives each waybill test a fresh program folder, a scripted prompter and a database prepared for
 * it, with the connection closed after the test. The members dir and prompts are built before
 * SetUp and destroyed after TearDown, so both surround the database's whole life. The static
 * helpers write rows straight into shipType, fromInfo and expressList. They also read single
 * values back and write the repeat-check settings, so tests can seed data and check results
 * without going through the editor.
 */
#pragma once

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// A fresh program folder with a database brought to the current schema,
// answers to every question from a script, and small helpers to fill the
// books and the waybill list.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }

    // The ID is given by the caller, so tests can refer to the company by a known number;
    // isDefault is stored as 1 or 0.
    static void addCompany(int id, const QString& name, bool isDefault = false) {
        ExecSQLParams(
            "insert into shipType(ID,shipName,traceExpressUrl,isDefault) values(?,?,'',?)",
            {id, name, isDefault ? 1 : 0});
    }
    // Only name, address and the default flag vary; the other sender columns get fixed values, and
    // the new row's ID is returned.
    static int addSender(const QString& name, const QString& address, bool isDefault = false) {
        return ExecInsertSQL("insert into fromInfo(FName,fromName,fromAdd,fromUnit,fromMPhone,"
                             "fromUNMPhone,fromZip,fromCity,fromMemo,isDefault)"
                             " values(?,?,?,'单位','13900000000','010-1','100000','北京','备注',?)",
                             {name, name, address, isDefault ? 1 : 0})
            .toInt();
    }
    // The default date is the time of each call, so a waybill added without a date counts as
    // today's.
    static int addWaybill(int company, const QString& number, const QString& toName,
                          const QDateTime& date = QDateTime::currentDateTime(),
                          const QString& clientID = {}) {
        return ExecInsertSQL("insert into expressList(shipType,FNo,toName,clientID,FDate)"
                             " values(?,?,?,?,?)",
                             {company, number, toName, clientID, date})
            .toInt();
    }
    // One column of the stored waybill `id`.
    static QString stored(const QVariant& id, const QString& column) {
        // The column name is pasted into the statement text while the ID is bound, so callers pass
        // column names only.
        QSqlQuery q = OpenQuery("select " + column + " from expressList where ID=?", {id});
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    static int count(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = OpenQuery(sql, values);
        // -1 when the query returns no row, so it cannot be mistaken for a count of zero.
        return q.next() ? q.value(0).toInt() : -1;
    }
    static void setRepeatCheck(const QString& on, const QString& days) {
        // Both keys are written together under sysPar of the TfrmMain settings file.
        WriteIniStrings(FormIniFileName("TfrmMain"), "sysPar",
                        {"NearDayRepeat", "NearDayRepeatDays"}, {on, days});
    }

    TempAppDir dir;
    PrompterGuard prompts;
};
