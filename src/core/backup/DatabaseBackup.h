#pragma once

#include "core/backup/TBackupFile.h"

#include <QDateTime>
#include <QString>

// Backing up the program's database into a ".tvb" archive with a readme
// describing it, and putting an archived database back in place. Used by
// the backup window and by the command line; shows no window itself.
class DatabaseBackup {
public:
    // The description the backup page proposes: the time and "常规备份".
    static QString defaultNote(const QDateTime& now = QDateTime::currentDateTime());
    // "Tovenmark数据备份_" + year month day minutes seconds.
    static QString proposedArchiveName(const QDateTime& now = QDateTime::currentDateTime());
    // The chosen name with ".tvb" appended when the file name has no suffix.
    static QString withArchiveSuffix(const QString& fileName);

    // Writes a consistent copy of the database at `target`, taken through
    // SQLite's online backup from the program's connection when it is open
    // (or from the file itself otherwise), so committed pages still in the
    // write-ahead log are included. Throws AppError on failure.
    static void snapshotDatabase(const QString& target);

    // Archives the database (as DbFileName) and TmpDir + "readme.txt"
    // holding `note`. The readme and the staging copy never outlive the
    // call. False when the component failed (it has said why).
    static bool backup(const QString& archiveName, const QString& note, TBackupFile& component);

    // Extracts the archive into a fresh folder under TmpDir and returns it
    // (with a trailing '/'); empty, leaving nothing behind, when the archive
    // could not be read.
    static QString extract(const QString& archiveName, TBackupFile& component);
    // The database file of an extracted folder, whatever the case of its
    // stored name; empty when it holds none.
    static QString databaseIn(const QString& folder);
    // The lines of the folder's readme.txt; null when there is none.
    static QString readNote(const QString& folder);

    // Replaces DbFileName by `restoredFile` with the connection closed. The
    // old database is kept as DbFileName + "_" + timestamp + ".bak" (never
    // overwriting an older one); returns that name. Throws AppError
    // "无法完成数据恢复，请稍候再试！" when either copy fails or the file is
    // no database; the old database then stays in place and the connection
    // is opened again.
    static QString replaceDatabase(const QString& restoredFile,
                                   const QDateTime& now = QDateTime::currentDateTime());
};
