#pragma once

#include "core/backup/TBackupFile.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

// One restore of an archive: where it reads, across the volumes of a split
// archive, and the file it is writing. TBackupFile::restore() runs it.
class ArchiveRestore {
public:
    ArchiveRestore(const QString& archiveName, const QString& destFolder,
                   const TBackupFile::Progress& progress,
                   const TBackupFile::VolumeQuestion& question, QString& writeFailure,
                   QStringList& restored);

    // Throws Failure at the first damage; the file being written stays
    // until dropTarget().
    void run();
    void dropTarget();

private:
    void skipHeader();
    void nextVolume(const QString& name);
    void readEntry(const QString& name);
    void finishTarget();
    // Refused before a byte is written: a few kilobytes of archive must not
    // fill the disk.
    void checkExtent();
    void copyChunks(QFile* sink);

    QString m_dest;
    QString m_volumeName;
    QFile m_in;
    std::unique_ptr<QFile> m_target; // the file being written
    QDateTime m_targetTime;
    bool m_targetDataDone = false; // its end of data was read in this volume
    const TBackupFile::Progress& m_progress;
    const TBackupFile::VolumeQuestion& m_question;
    QString& m_writeFailure;
    QStringList& m_restored;
};
