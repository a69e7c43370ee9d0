#pragma once

#include "support/TestEnv.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// A throw-away program folder with a real database holding the template
// tables, opened as connMain.
class TemplateDb {
public:
    TemplateDb();
    ~TemplateDb();

    TempAppDir dir;

    static void exec(const QString& sql, const QVariantList& values = {});
    // Every row of the table for the code (any case), as "col=value|..."
    // texts without the id, in id order.
    static QStringList rows(const QString& table, const QString& code);
    static int count(const QString& sql, const QVariantList& values = {});
    // Inserts a raw element row; `columns` and `values` beside FCode/FFlag.
    static void insertElement(const QString& code, const QString& flag, const QStringList& columns,
                              const QVariantList& values);
};
