#include "TemplateDb.h"

#include "core/AppPaths.h"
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
    QString error;
    if (!TdmMain::openConnection(DbFileName, &error))
        ADD_FAILURE() << error.toStdString();
    const char* tables[] = {
        "create table ppvchfmt(id integer primary key autoincrement,"
        "FCode varchar(50) collate nocase default '',FFlag varchar(50) collate nocase default '',"
        "FCtrlName varchar(50) collate nocase default '',FCaption varchar(255) collate nocase "
        "default '',"
        "FFml varchar(255) collate nocase default '',FPic varchar(50) collate nocase default '',"
        "FSuffix varchar(255) collate nocase default '',FLeft integer default 0,FTop integer "
        "default 0,"
        "FWidth integer default 0,FHeight integer default 0,FAlign smallint default 0,"
        "FLayout smallint default 0,FFntName varchar(50) collate nocase default '',"
        "FFntColor integer default 0,FFntHeight smallint default 0,FFntStyle smallint default 0,"
        "FTtlFntName varchar(50) collate nocase default '',FTtlFntColor integer default 0,"
        "FTtlFntHeight smallint default 0,FTtlFntStyle smallint default 0,"
        "FBodyRowCount integer default 0,FClmFlag smallint default 0,"
        "FAuxCap varchar(200) collate nocase default '',FCapAlign smallint default 0,"
        "FAutoSize varchar(1) collate nocase default '',FTransParent varchar(1) collate nocase "
        "default '',"
        "FLineTop varchar(1) collate nocase default '',FLineLeft varchar(1) collate nocase default "
        "'',"
        "FLineBot varchar(1) collate nocase default '',FLineRht varchar(1) collate nocase default "
        "'',"
        "FReqSum varchar(1) collate nocase default '',FollowGrid varchar(1) collate nocase default "
        "'')",
        "create table ppvchfmt_BarCode(FCode varchar(50) collate nocase default '',"
        "FFlag varchar(50) collate nocase default '',FType varchar(50) collate nocase default '',"
        "checkChar varchar(1) collate nocase default '',showCode varchar(1) collate nocase default "
        "'',"
        "tallGuardBars varchar(1) collate nocase default '',primary key(FCode,FFlag))",
        "create table pppgsets(id integer primary key autoincrement,"
        "FCode varchar(50) collate nocase not null default '',"
        "FFlag varchar(50) collate nocase not null default '',"
        "FValue varchar(252) collate nocase not null default '')",
        "create table fmtType(ID integer primary key autoincrement,"
        "FName varchar(50) collate nocase default '',isDefault smallint default 0)",
    };
    exec("pragma synchronous=off");
    for (const char* sql : tables)
        exec(QString::fromUtf8(sql));
}

TemplateDb::~TemplateDb() {
    TdmMain::closeConnection();
}

void TemplateDb::exec(const QString& sql, const QVariantList& values) {
    runQuery(sql, values);
}

QStringList TemplateDb::rows(const QString& table, const QString& code) {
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
    return q.next() ? q.value(0).toInt() : -1;
}

void TemplateDb::insertElement(const QString& code, const QString& flag, const QStringList& columns,
                               const QVariantList& values) {
    QStringList names{"FCode", "FFlag"};
    names << columns;
    QVariantList all{code, flag};
    all << values;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << "?";
    exec(
        QStringLiteral("insert into ppvchfmt(%1) values(%2)").arg(names.join(','), marks.join(',')),
        all);
}
