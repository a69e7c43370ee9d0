#pragma once

#include "core/SqlDialect.h"
#include "core/backup/ScratchFolder.h"
#include "core/backup/TBackupFile.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// Backing up the program's database into a ".tvb" archive with a readme
// describing it, and putting an archived database back in place. Used by
// the backup window and by the command line; shows no window itself.
class DatabaseBackup {
public:
    // Told that the database failed its integrity check (the text says so)
    // before the archive takes its name; false abandons the backup.
    using DamageWarning = std::function<bool(const QString& warning)>;

    // The longest description shown from an archive's readme: a note, not
    // a file to load whole.
    static constexpr qint64 MaxNoteBytes = 64 * 1024;

    // The description the backup page proposes: the time and "常规备份".
    static QString defaultNote(const QDateTime& now = QDateTime::currentDateTime());
    // "Tovenmark数据备份_" + year month day minutes seconds.
    static QString proposedArchiveName(const QDateTime& now = QDateTime::currentDateTime());
    // The chosen name with ".tvb" appended when the file name has no suffix.
    static QString withArchiveSuffix(const QString& fileName);

    // Writes a consistent copy of the database at `target`, taken through
    // SQLite's online backup from the program's connection when it is open
    // (or from the file itself otherwise, rolling back what a crashed writer
    // left unfinished), so committed pages still in the write-ahead log are
    // included. While other programs write, the copy is tried again for up
    // to `waitMs`. Throws AppError, saying why, on failure.
    static void snapshotDatabase(const QString& target, int waitMs = SqlDialect::BusyWaitMs);

    // Empty when `file` is a sound SQLite database, else what is wrong.
    static QString checkDatabase(const QString& file);

    // Archives the database (as DbFileName) and TmpDir + "readme.txt"
    // holding `note`, staged in a scratch folder of its own. Throws AppError
    // when the archive would replace one of the archived files or the copy
    // cannot be taken. A damaged database is reported to `warning` before
    // the archive takes its name (the check runs while it is compressed).
    // False when the component failed (it has said why) or the warning was
    // declined.
    static bool backup(const QString& archiveName, const QString& note, TBackupFile& component,
                       const DamageWarning& warning);

    // Extracts the archive into a fresh scratch folder; null, leaving
    // nothing behind, when the archive could not be read.
    static std::unique_ptr<ScratchFolder> extract(const QString& archiveName,
                                                  TBackupFile& component);
    // The database file of an extracted folder, whatever the case of its
    // stored name; empty when it holds none.
    static QString databaseIn(const QString& folder);
    // The lines of the folder's readme.txt (its first MaxNoteBytes); null
    // when there is none.
    static QString readNote(const QString& folder);

    // Puts the data of `restoredFile` into the database with the connection
    // closed, through SQLite into the live file (which keeps its place, link,
    // permissions and group) under the database's exclusive lock, taken
    // first: while another program uses the database (an import, a save, a
    // print run, a backup) nothing is changed and the restore is refused
    // with a message saying so. The old database is kept as DbFileName + "_"
    // + timestamp + ".bak" (never overwriting an older one), copied under
    // that lock so that it holds exactly what was committed; returns that
    // name. Throws AppError when `restoredFile` fails the integrity check
    // (changing nothing) or "无法完成数据恢复，请稍候再试！" (with the reason
    // when there is one) when a copy fails; the old database then stays in
    // place and the connection is opened again.
    // On a server the data is replaced instead (replaceServerData).
    static QString replaceDatabase(const QString& restoredFile,
                                   const QDateTime& now = QDateTime::currentDateTime());
    // The server's side of replaceDatabase: its data as it was is written
    // into the .bak file as an SQLite database, then replaced by the
    // restored file's in one transaction, which other desks see whole or
    // not at all. Returns the .bak name.
    static QString replaceServerData(const QString& restoredFile, const QDateTime& now);

    // Removes what a killed backup, restore or compaction left behind:
    // scratch folders under TmpDir no live process owns and, for the holder
    // of the instance lock, temporary copies beside the database.
    static void RemoveLeftovers();
};
