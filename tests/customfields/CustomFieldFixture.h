#pragma once

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// A fresh program folder with its database brought up to date and a
// scripted prompter.
class CustomFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TdmMain::DataModuleCreate());
        prompter->clear();
    }
    void TearDown() override { TdmMain::closeConnection(); }

    // What the next start does with the definitions: the schema step again.
    void Restart() {
        TdmMain::closeConnection();
        ASSERT_TRUE(TdmMain::DataModuleCreate());
    }

    // A definition row, as the definition dialog stores it.
    static void Define(const char* table, const char* field, const char* caption,
                       const char* dataType, int fieldType, const char* expression = "") {
        ExecSQLParams(QStringLiteral("insert into customField(tableName,fieldName,fieldCaption,"
                                     "dataType,fieldType,expression)values(?,?,?,?,?,?)"),
                      {table, field, QString::fromUtf8(caption), dataType, fieldType,
                       QString::fromUtf8(expression)});
    }
    // The first value of a statement's first row.
    static QString One(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = OpenQuery(sql, values);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    TempAppDir app;
    PrompterGuard prompter;
};
