/*
 * Restores a ".tvb" archive entry by entry into one destination folder. run() skips the header,
 * then loops over length-prefixed names: a "NEXT:DISK" name switches to the next volume, and any
 * other name starts an entry whose chunks copyChunks writes into m_target. The file being written
 * stays open across calls and across a volume change, so nextVolume can go on writing it.
 * finishTarget flushes and dates it before the next entry or at the end, and after a Failure
 * dropTarget deletes it.
 */
#include "core/backup/ArchiveRestore.h"

#include "core/FileWriteError.h"
#include "core/Prompter.h"
#include "core/backup/ArchiveFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

using namespace ArchiveFormat;

ArchiveRestore::ArchiveRestore(const QString& archiveName, const QString& destFolder,
                               const TBackupFile::Progress& progress,
                               const TBackupFile::VolumeQuestion& question, QString& writeFailure,
                               QStringList& restored)
    : m_volumeName(archiveName), m_in(archiveName), m_progress(progress), m_question(question),
      m_writeFailure(writeFailure), m_restored(restored) {
    // Stored names are appended straight to m_dest, so it is turned into forward slashes ending in
    // a slash once: "C:\out" becomes "C:/out/".
    m_dest = QDir::fromNativeSeparators(destFolder);
    if (!m_dest.endsWith(QLatin1Char('/')))
        m_dest += QLatin1Char('/');
}

void ArchiveRestore::run() {
    if (!m_in.open(QIODevice::ReadOnly))
        throw Failure{TBackupFile::Error::CannotReadArchive};
    skipHeader();
    for (;;) {
        // A zero length ends the archive; a negative length or one above MaxNameLength is damage,
        // refused before anything is allocated for it.
        const qint32 nameLength = getInt(m_in);
        if (nameLength == 0)
            break;
        if (nameLength < 0 || nameLength > MaxNameLength)
            throw Failure{TBackupFile::Error::CannotReadArchive};
        const QString name = fromAnsi(getBytes(m_in, nameLength));
        if (name.startsWith(QLatin1String("NEXT:DISK")))
            nextVolume(name);
        else
            readEntry(name);
    }
    // The last entry is still open at this point, so it is flushed and dated only here.
    finishTarget();
}

void ArchiveRestore::dropTarget() {
    if (!m_target)
        return;
    m_target->close();
    m_target->remove();
    // The partial file is deleted and also taken out of the caller's list, so it is not reported
    // as restored.
    m_restored.removeAll(m_target->fileName());
    m_target.reset();
}

void ArchiveRestore::skipHeader() {
    const qint32 titleLength = getInt(m_in);
    if (titleLength < 0 || titleLength > MaxNameLength)
        throw Failure{TBackupFile::Error::CannotReadArchive};
    // The title, total size and file count are only read past; none of them is checked.
    getBytes(m_in, titleLength);
    getInt(m_in); // total size
    getInt(m_in); // file count
}

void ArchiveRestore::nextVolume(const QString& name) {
    // For "NEXT:DISK002" the digits are "002" (disk 2), and the volume "D:/b/data.tvb" is followed
    // by "D:/b/data.002"; "NEXT:DISK7" yields only "7" and is refused.
    const QString digits = name.mid(9, 3);
    bool ok = false;
    const int disk = digits.toInt(&ok);
    if (!ok || digits.size() != 3)
        throw Failure{TBackupFile::Error::InvalidArchiveType};
    // The volume is closed before the question, so the disk holding it can be swapped.
    m_in.close();
    const QString question =
        QStringLiteral("Please insert disk %1 and click OK to continue.").arg(disk);
    const bool goOn = m_question ? m_question(question)
                                 : Prompter::current().ask(question, QStringLiteral("Backup"));
    if (!goOn)
        throw Failure{TBackupFile::Error::CannotReadArchive};
    const QFileInfo vi(m_volumeName);
    m_volumeName = vi.path() + QLatin1Char('/') + vi.completeBaseName() + QLatin1Char('.') + digits;
    m_in.setFileName(m_volumeName);
    if (!m_in.open(QIODevice::ReadOnly))
        throw Failure{TBackupFile::Error::CannotReadArchive};
    // The interrupted file goes on here when the volume opens with a
    // data mark.
    if (m_target && m_targetDataDone && m_in.peek(4) == QByteArray(DataMark, 4)) {
        getBytes(m_in, 4);
        checkExtent();
        copyChunks(m_target.get());
    }
}

void ArchiveRestore::readEntry(const QString& name) {
    // Closing the previous entry first keeps at most one target open.
    finishTarget();
    const auto dosTime = quint32(getInt(m_in));
    if (getBytes(m_in, 4) != QByteArray(DataMark, 4))
        throw Failure{TBackupFile::Error::InvalidArchiveType};
    // The file list is still read chunk by chunk (and inflated) so that the position reaches the
    // next name, but it is written nowhere.
    if (name == QLatin1String("FILE:LIST")) {
        copyChunks(nullptr);
        return;
    }
    // Only the last component is used, so every entry lands directly in m_dest.
    const QString bare = bareName(name);
    if (!isFileName(bare))
        throw Failure{TBackupFile::Error::InvalidArchiveType};
    const QString path = m_dest + bare;
    if (!QDir().mkpath(m_dest))
        throw Failure{TBackupFile::Error::OverwritingFailed};
    // It is measured before the file is created, so a refused entry leaves no empty file behind.
    checkExtent();
    m_target = std::make_unique<QFile>(path);
    // The time is applied only in finishTarget, once writing is over.
    m_targetTime = TBackupFile::fromDosTime(dosTime);
    // It is set again after its chunks end; until then nextVolume does not continue this file.
    m_targetDataDone = false;
    if (!m_target->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_writeFailure = FileWriteErrorText(path, *m_target);
        // The failed file is dropped before throwing, so dropTarget cannot remove a file already
        // at that path that this run never opened.
        m_target.reset();
        throw Failure{TBackupFile::Error::OverwritingFailed};
    }
    m_restored << path;
    copyChunks(m_target.get());
    m_targetDataDone = true;
}

void ArchiveRestore::finishTarget() {
    if (!m_target)
        return;
    // On failure m_target is kept, so dropTarget can still delete the partial file.
    if (!m_target->flush()) {
        m_writeFailure = FileWriteErrorText(m_target->fileName(), *m_target);
        throw Failure{TBackupFile::Error::OverwritingFailed};
    }
    if (m_targetTime.isValid())
        m_target->setFileTime(m_targetTime, QFileDevice::FileModificationTime);
    m_target->close();
    m_target.reset();
}

void ArchiveRestore::checkExtent() {
    // Up to 1 MiB is always allowed. Above that the ratio must hold: 4096 stored bytes that claim
    // 8 MiB are refused unless MaxExpansion is at least 2048.
    constexpr qint64 AlwaysAllowed = 1 << 20;
    const EntryExtent e = measureChunks(m_in);
    if (e.unpacked > AlwaysAllowed && e.unpacked > e.stored * TBackupFile::MaxExpansion)
        throw Failure{TBackupFile::Error::EntryTooLarge};
    // When no volume information is available for m_dest, only the ratio check applies.
    const QStorageInfo disk(m_dest);
    if (disk.isValid() && e.unpacked > disk.bytesAvailable())
        throw Failure{TBackupFile::Error::EntryTooLarge};
}

void ArchiveRestore::copyChunks(QFile* sink) {
    constexpr int PieceSize = TBackupFile::PieceSize;
    for (;;) {
        // A positive length is a zlib stream of that many bytes, a negative one is that many
        // stored bytes (-100 reads 100 raw bytes), and zero ends the entry.
        const qint32 len = getInt(m_in);
        if (len == 0)
            return;
        if (len > PieceSize || len < -PieceSize)
            throw Failure{TBackupFile::Error::CannotReadArchive};
        const QByteArray data = getBytes(m_in, len > 0 ? len : -qint64(len));
        const QByteArray piece = len > 0 ? inflatePiece(data) : data;
        // A short write counts as a failure, and its text is kept for the caller.
        if (sink && sink->write(piece) != piece.size()) {
            m_writeFailure = FileWriteErrorText(sink->fileName(), *sink);
            throw Failure{TBackupFile::Error::OverwritingFailed};
        }
        // The progress reports the position within the current volume only.
        if (m_progress)
            m_progress(m_in.pos(), m_in.size());
    }
}
