/*
 * Test helpers over connMain. Each runs its SQL through runQuery, which prepares the statement,
 * binds the values in order by position and executes it. On failure it records a test failure with
 * the SQL and the driver error, but still returns the query. The constructor prepares the database
 * after the dir member has been built, and the destructor closes the connection.
 */
#include "TemplateDb.h"

#include "core/TdmMain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

QSqlQuery runQuery(const QString& sql, const QVariantList& values) {
    QSqlQuery q(connMain());
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (const auto& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

} // namespace

TemplateDb::TemplateDb() {
    TdmMain::PrepareDatabase();
    // Nothing here must survive a crash; the tests run faster without syncs.
    exec("pragma synchronous=off");
}

TemplateDb::~TemplateDb() {
    TdmMain::closeConnection();
}

void TemplateDb::exec(const QString& sql, const QVariantList& values) {
    runQuery(sql, values);
}

QStringList TemplateDb::rows(const QString& table, const QString& code) {
    // ppvchfmt rows are ordered by id and other tables by FFlag. Both sides of the code match are
    // upper-cased.
    const bool hasId = table.compare("ppvchfmt", Qt::CaseInsensitive) == 0;
    QSqlQuery q =
        runQuery(QStringLiteral("select * from %1 where upper(FCode)=upper(?) order by %2")
                     .arg(table, hasId ? "id" : "FFlag"),
                 {code});
    QStringList out;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i) != u"id")
                cells << r.fieldName(i) + u'=' + r.value(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

int TemplateDb::count(const QString& sql, const QVariantList& values) {
    QSqlQuery q = runQuery(sql, values);
    // Returns -1 when the query yields no row, so a failed or empty select cannot pass for 0.
    return q.next() ? q.value(0).toInt() : -1;
}

void TemplateDb::insertElement(const QString& code, const QString& flag, const QStringList& columns,
                               const QVariantList& values) {
    QStringList names{"FCode", "FFlag"};
    names << columns;
    QVariantList all{code, flag};
    all << values;
    QStringList marks;
    // One placeholder per column, FCode and FFlag included: two extra columns give
    // values(?,?,?,?).
    for (int i = 0; i < names.size(); ++i)
        marks << "?";
    exec(
        QStringLiteral("insert into ppvchfmt(%1) values(%2)").arg(names.join(','), marks.join(',')),
        all);
}
