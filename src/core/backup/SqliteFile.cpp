#include "core/backup/SqliteFile.h"

#include "core/AppError.h"
#include "core/SqlExec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <sqlite3.h>

namespace SqliteFile {

QString problemOf(int rc, sqlite3* db) {
    return SqlErrorText(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

QString open(const QString& file, int flags, sqlite3** db) {
    *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), db, flags, nullptr);
    if (rc == SQLITE_OK)
        return {};
    const QString why = problemOf(rc, *db);
    sqlite3_close(*db);
    *db = nullptr;
    return why;
}

int copy(sqlite3* source, const QString& to, QString* why) {
    sqlite3* dest = nullptr;
    int rc = sqlite3_open(QFile::encodeName(to).constData(), &dest);
    sqlite3* failed = dest;
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main")) {
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
            else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                failed = source;
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    if (rc != SQLITE_OK)
        *why = problemOf(rc, failed);
    sqlite3_close(dest);
    return rc;
}

void snapshot(sqlite3* live, const QString& liveFile, const QString& target, int waitMs) {
    // A writer holds the database for moments at a time (each commit of a
    // save): the copy is tried again until it finds the database free.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QFile::remove(target);
        sqlite3* source = live;
        sqlite3* own = nullptr;
        if (!source) {
            const QString why = open(liveFile, SQLITE_OPEN_READWRITE, &own);
            if (!why.isEmpty())
                throw AppError(why);
            sqlite3_busy_timeout(own, waitMs);
            source = own;
        }
        QString why;
        const int rc = copy(source, target, &why) & 0xff;
        sqlite3_close(own);
        if (rc == SQLITE_OK)
            return;
        QFile::remove(target);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited.elapsed() >= waitMs)
            throw AppError(why);
        QThread::msleep(50);
    }
}

QString integrityProblem(const QString& file) {
    sqlite3* db = nullptr;
    QString problem = open(file, SQLITE_OPEN_READONLY, &db);
    if (!problem.isEmpty())
        return problem;
    // Mapped instead of read through SQLite's small page cache: the check
    // visits every page, most of them more than once.
    sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        // SQLite names each damaged page and index in English, one row each:
        // the user is told how many there are, in words a shop keeper reads.
        const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (qstrcmp(first, "ok") != 0) {
            int found = 1;
            while (sqlite3_step(check) == SQLITE_ROW)
                ++found;
            problem = QStringLiteral("发现%1处错误").arg(found);
        }
    } else {
        problem = problemOf(rc, db);
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return problem;
}

} // namespace SqliteFile
