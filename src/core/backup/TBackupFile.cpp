#include "core/backup/TBackupFile.h"

#include "core/FileWriteError.h"
#include "core/Prompter.h"
#include "core/backup/ArchiveFormat.h"
#include "core/backup/ArchiveRestore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <libdeflate.h>

using namespace ArchiveFormat;

namespace {

// One zlib stream per piece, as the format wants, each written by libdeflate
// in one go. On database files its level 6 gives smaller streams than zlib's
// level 9 in less than half the time (a 20 MB database of 50 000 waybills:
// 4.32 MB in 0.16 s against 4.46 MB in 0.35 s); its higher levels shrink them
// no further (level 9: 4.33 MB in 0.52 s), so the levels above 6 and the
// default are 6. The streams are zlib streams like any other, with header and
// checksum, read back with zlib's inflate.
class PieceDeflater {
public:
    explicit PieceDeflater(int level)
        : m_compressor(libdeflate_alloc_compressor(deflaterLevel(level))),
          m_out(TBackupFile::PieceSize, Qt::Uninitialized) {
        if (!m_compressor)
            throw Failure{TBackupFile::Error::CompressionError};
    }
    ~PieceDeflater() { libdeflate_free_compressor(m_compressor); }
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;

    // The piece's zlib stream, at most PieceSize bytes; empty when it does
    // not fit. Valid until the next call.
    QByteArrayView deflate(const QByteArray& piece) {
        const size_t size =
            libdeflate_zlib_compress(m_compressor, piece.constData(), size_t(piece.size()),
                                     m_out.data(), size_t(m_out.size()));
        return QByteArrayView(m_out.constData(), qsizetype(size));
    }

private:
    static int deflaterLevel(int level) {
        if (level == TBackupFile::Default || level > 6)
            return 6;
        return std::max(0, level);
    }

    libdeflate_compressor* m_compressor;
    QByteArray m_out;
};

bool hasWildcard(const QString& s) {
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

} // namespace

QString TBackupFile::errorText(Error error) {
    switch (error) {
    case Error::None:
        return {};
    case Error::CannotReadFile:
        return QStringLiteral("Cannot read file");
    case Error::OverwritingFailed:
        return QStringLiteral("Overwriting file failed");
    case Error::CannotReadArchive:
        return QStringLiteral("Cannot read archive");
    case Error::CannotWriteArchive:
        return QStringLiteral("Cannot write to archive");
    case Error::InvalidArchiveType:
        return QStringLiteral("Invalid archive type");
    case Error::CompressionError:
        return QStringLiteral("Compression error");
    case Error::CannotCreateTempFile:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    case Error::EntryTooLarge:
        return QStringLiteral("备份文件中的文件解压后过大（文件已损坏或磁盘空间不足），无法恢复！");
    }
    return {};
}

bool TBackupFile::fail(Error error) {
    m_error = error;
    if (m_reportErrors)
        Prompter::current().message(Prompter::Icon::Error, QStringLiteral("错误"),
                                    errorText(error));
    return false;
}

quint32 TBackupFile::toDosTime(const QDateTime& time) {
    const QDateTime t = time.toLocalTime();
    QDate d = t.date();
    QTime c = t.time();
    if (!d.isValid() || d.year() < 1980) {
        d = QDate(1980, 1, 1);
        c = QTime(0, 0);
    }
    const quint32 date = quint32((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const quint32 clock = quint32(c.hour() << 11 | c.minute() << 5 | c.second() / 2);
    return date << 16 | clock;
}

QDateTime TBackupFile::fromDosTime(quint32 dosTime) {
    const quint32 date = dosTime >> 16;
    const quint32 clock = dosTime & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31));
    const QTime c(int(clock >> 11), int(clock >> 5 & 63), int(clock & 31) * 2);
    return QDateTime(d, c);
}

QStringList TBackupFile::expandFileList(const QStringList& fileNames, const QString& archiveName) {
    const QString archive = QFileInfo(archiveName).absoluteFilePath().toLower();
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString& path) {
        const QString abs = QFileInfo(path).absoluteFilePath();
        const QString key = abs.toLower();
        if (key == archive || seen.contains(key))
            return;
        seen.insert(key);
        out << abs;
    };
    for (QString entry : fileNames) {
        entry = entry.trimmed();
        bool recurse = false;
        if (entry.endsWith(QLatin1String(" /s"), Qt::CaseInsensitive)) {
            recurse = true;
            entry = entry.chopped(3).trimmed();
        }
        if (entry.isEmpty())
            continue;
        if (!hasWildcard(entry) && !recurse) {
            if (QFileInfo(entry).isFile())
                add(entry);
            continue;
        }
        const QFileInfo fi(entry);
        // Patterns match without regard to case, like the names they came from.
        QDirIterator it(fi.absolutePath(), {fi.fileName()},
                        QDir::Files | QDir::Hidden | QDir::System,
                        recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort();
        for (const QString& f : found)
            add(f);
    }
    return out;
}

bool TBackupFile::backup(const QStringList& fileNames, const QString& archiveName) {
    QList<Entry> entries;
    for (const QString& f : expandFileList(fileNames, archiveName))
        entries.append({f, QString()});
    return backup(entries, archiveName);
}

bool TBackupFile::backup(const QList<Entry>& entries, const QString& archiveName,
                         const std::function<bool()>& keep) {
    m_error = Error::None;
    m_writeFailure.clear();
    QList<Entry> present;
    qint64 total = 0;
    for (const Entry& e : entries) {
        const QFileInfo fi(e.sourcePath);
        if (!fi.isFile())
            continue;
        present.append(e);
        total += fi.size();
    }
    // A failed backup must not leave a torn archive nor destroy an older
    // archive of the same name.
    QSaveFile out(archiveName);
    try {
        if (!out.open(QIODevice::WriteOnly))
            throw Failure{Error::CannotWriteArchive};
        putInt(out, 0);
        putInt(out, qint32(quint32(total)));
        putInt(out, qint32(present.size()));
        qint64 done = 0;
        PieceDeflater deflater(m_level);
        for (const Entry& e : present) {
            const QFileInfo fi(e.sourcePath);
            // Stored the way the system writes paths, so archives made on
            // Windows keep their backslashes.
            const QString stored = QDir::toNativeSeparators(
                (e.archivedName.isEmpty() ? fi.absoluteFilePath() : e.archivedName).toLower());
            const QByteArray name = toAnsi(stored);
            QFile in(e.sourcePath);
            if (!in.open(QIODevice::ReadOnly))
                throw Failure{Error::CannotReadFile};
            putInt(out, qint32(name.size()));
            putBytes(out, name);
            putInt(out, qint32(toDosTime(fi.lastModified())));
            putBytes(out, QByteArray(DataMark, 4));
            for (;;) {
                const QByteArray piece = in.read(PieceSize);
                if (piece.isEmpty()) {
                    if (!in.atEnd() || in.error() != QFileDevice::NoError)
                        throw Failure{Error::CannotReadFile};
                    break;
                }
                const QByteArrayView packed = deflater.deflate(piece);
                if (packed.isEmpty()) {
                    putInt(out, -qint32(piece.size()));
                    putBytes(out, piece);
                } else {
                    putInt(out, qint32(packed.size()));
                    putBytes(out, packed);
                }
                done += piece.size();
                if (m_progress)
                    m_progress(done, total);
            }
            putInt(out, 0);
        }
        putInt(out, 0);
        if (keep && !keep()) {
            out.cancelWriting();
            return false;
        }
        // commit() would put an archive cut short by a full disk at its
        // name: the bytes still buffered are written out, and checked, first.
        if (!out.flush() || !out.commit())
            throw Failure{Error::CannotWriteArchive};
    } catch (const Failure& f) {
        // Read before cancelling, which leaves an error of its own.
        if (f.error == Error::CannotWriteArchive)
            m_writeFailure = FileWriteErrorText(archiveName, out);
        out.cancelWriting();
        return fail(f.error);
    }
    return true;
}

bool TBackupFile::restore(const QString& archiveName, const QString& destFolder) {
    m_error = Error::None;
    m_writeFailure.clear();
    m_restored.clear();
    if (!QFileInfo(archiveName).isFile())
        return false;
    ArchiveRestore restorer(archiveName, destFolder, m_progress, m_volumeQuestion, m_writeFailure,
                            m_restored);
    // A question that could not be answered ends the restore as well.
    auto dropPartial = qScopeGuard([&] { restorer.dropTarget(); });
    try {
        restorer.run();
    } catch (const Failure& f) {
        restorer.dropTarget();
        return fail(f.error);
    }
    dropPartial.dismiss();
    return true;
}
