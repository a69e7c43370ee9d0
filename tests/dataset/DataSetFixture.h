#pragma once

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// A fresh program folder with its database open as connMain, plus the
// tables of the waybill editor and its goods lines in their plain form.
class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TdmMain::openConnection(DbFileName));
        // Throw-away files: no need to wait for the disk after every statement.
        exec("pragma synchronous=off");
        exec("create table expressList(ID integer primary key autoincrement, shipType integer,"
             " FNo varchar(19), FDate datetime, toName varchar(50), toAdd varchar(255),"
             " clientID varchar(50), FMemo text, qty double, andNo integer)");
        exec("create table expressList_Edit(ID integer, shipType integer, FNo varchar(19),"
             " FDate datetime, toName varchar(50), toAdd varchar(255), clientID varchar(50),"
             " FMemo text, qty double)");
        exec("create table expressDetail(ID integer primary key autoincrement, ListID integer,"
             " goods varchar(50), qty double check(qty >= 0))");
    }
    void TearDown() override { TdmMain::closeConnection(); }

    static void exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(connMain());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // All rows of a statement, each row's columns joined with '|'.
    static QStringList rows(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(connMain());
        if (!q.exec(sql))
            return {QStringLiteral("error: ") + q.lastError().text()};
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    // Every current value of one column, walking the data set.
    static QStringList column(DataSet& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex(field)).toString();
        return out;
    }

    TempAppDir appDir;
};
