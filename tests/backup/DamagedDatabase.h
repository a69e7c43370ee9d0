#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// A database of `rows` rows of table t(id, name) whose later pages are then
// overwritten with junk, as a bad disk or a mutated archive leaves it: it
// still opens, and only an integrity check tells.
inline void WriteDamagedDatabase(const QString& file, int rows = 3000) {
    QFile::remove(file);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table t(id integer primary key, name text)"));
        q.exec(QStringLiteral("create index t_name on t(name)"));
        db.transaction();
        q.prepare(QStringLiteral("insert into t(name) values(?)"));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(QStringLiteral("收件人%1").arg(i, 6, 10, QLatin1Char('0')));
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    QFile f(file);
    f.open(QIODevice::ReadWrite);
    const qint64 pages = f.size() / 4096;
    for (qint64 page = pages / 2; page < pages; page += 3) {
        f.seek(page * 4096 + 8);
        f.write(QByteArray(600, '\x5A'));
    }
}
