#include "core/backup/TBackupFile.h"

#include "core/FileWriteError.h"
#include "core/Prompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <libdeflate.h>
#include <zlib.h>

namespace {

// GB18030 is byte-for-byte GBK wherever GBK has the character, and it can
// still write the rare name that GBK cannot.
constexpr const char* AnsiCodec = "GB18030";
constexpr char DataMark[4] = {'E', 'C', '2', '\0'};
// Longest name accepted when reading: anything larger is damage, not a path.
constexpr qint32 MaxNameLength = 32768;

struct Failure {
    TBackupFile::Error error;
};

QByteArray toAnsi(const QString& text) {
    QStringEncoder enc(AnsiCodec);
    return enc.encode(text);
}

QString fromAnsi(const QByteArray& bytes) {
    QStringDecoder dec(AnsiCodec);
    return dec.decode(bytes);
}

void putInt(QIODevice& out, qint32 value) {
    char buf[4];
    qToLittleEndian(value, buf);
    if (out.write(buf, 4) != 4)
        throw Failure{TBackupFile::Error::CannotWriteArchive};
}

void putBytes(QIODevice& out, QByteArrayView bytes) {
    if (out.write(bytes.data(), bytes.size()) != bytes.size())
        throw Failure{TBackupFile::Error::CannotWriteArchive};
}

QByteArray getBytes(QIODevice& in, qint64 count) {
    QByteArray bytes = in.read(count);
    if (bytes.size() != count)
        throw Failure{TBackupFile::Error::CannotReadArchive};
    return bytes;
}

qint32 getInt(QIODevice& in) {
    return qFromLittleEndian<qint32>(getBytes(in, 4).constData());
}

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

QByteArray inflatePiece(const QByteArray& stream) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        throw Failure{TBackupFile::Error::CompressionError};
    QByteArray out(TBackupFile::PieceSize, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const auto produced = static_cast<qsizetype>(s.total_out);
    inflateEnd(&s);
    if (rc != Z_STREAM_END)
        throw Failure{TBackupFile::Error::CompressionError};
    out.resize(produced);
    return out;
}

// Largest number of bytes the chunks ahead of `in` can unpack to (a stored
// zlib stream never gives more than a piece), and how many bytes they take
// in the archive. Only lengths are read; the position is kept.
struct EntryExtent {
    qint64 unpacked = 0;
    qint64 stored = 0;
};

EntryExtent measureChunks(QIODevice& in) {
    const qint64 start = in.pos();
    EntryExtent extent;
    for (;;) {
        const qint32 len = getInt(in);
        if (len == 0)
            break;
        if (len > TBackupFile::PieceSize || len < -TBackupFile::PieceSize)
            throw Failure{TBackupFile::Error::CannotReadArchive};
        const qint64 size = len > 0 ? len : -qint64(len);
        extent.unpacked += len > 0 ? TBackupFile::PieceSize : size;
        extent.stored += size + 4;
        if (!in.seek(in.pos() + size) || in.pos() > in.size())
            throw Failure{TBackupFile::Error::CannotReadArchive};
    }
    in.seek(start);
    return extent;
}

// The last component of a stored path, whichever separator wrote it.
QString bareName(const QString& stored) {
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    return stored.mid(cut + 1);
}

// A name a file can have here: no folder of its own, no control characters
// (a NUL would cut the name the system sees short).
bool isFileName(const QString& bare) {
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return false;
    return std::none_of(bare.cbegin(), bare.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

bool hasWildcard(const QString& s) {
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// One restore: where it reads, across the volumes of a split archive, and
// the file it is writing.
class Restorer {
public:
    Restorer(const QString& archiveName, const QString& destFolder,
             const TBackupFile::Progress& progress, const TBackupFile::VolumeQuestion& question,
             QString& writeFailure, QStringList& restored)
        : m_volumeName(archiveName), m_in(archiveName), m_progress(progress), m_question(question),
          m_writeFailure(writeFailure), m_restored(restored) {
        m_dest = QDir::fromNativeSeparators(destFolder);
        if (!m_dest.endsWith(QLatin1Char('/')))
            m_dest += QLatin1Char('/');
    }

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

void Restorer::run() {
    if (!m_in.open(QIODevice::ReadOnly))
        throw Failure{TBackupFile::Error::CannotReadArchive};
    skipHeader();
    for (;;) {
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
    finishTarget();
}

void Restorer::dropTarget() {
    if (!m_target)
        return;
    m_target->close();
    m_target->remove();
    m_restored.removeAll(m_target->fileName());
    m_target.reset();
}

void Restorer::skipHeader() {
    const qint32 titleLength = getInt(m_in);
    if (titleLength < 0 || titleLength > MaxNameLength)
        throw Failure{TBackupFile::Error::CannotReadArchive};
    getBytes(m_in, titleLength);
    getInt(m_in); // total size
    getInt(m_in); // file count
}

void Restorer::nextVolume(const QString& name) {
    const QString digits = name.mid(9, 3);
    bool ok = false;
    const int disk = digits.toInt(&ok);
    if (!ok || digits.size() != 3)
        throw Failure{TBackupFile::Error::InvalidArchiveType};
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

void Restorer::readEntry(const QString& name) {
    finishTarget();
    const auto dosTime = quint32(getInt(m_in));
    if (getBytes(m_in, 4) != QByteArray(DataMark, 4))
        throw Failure{TBackupFile::Error::InvalidArchiveType};
    if (name == QLatin1String("FILE:LIST")) {
        copyChunks(nullptr);
        return;
    }
    const QString bare = bareName(name);
    if (!isFileName(bare))
        throw Failure{TBackupFile::Error::InvalidArchiveType};
    const QString path = m_dest + bare;
    if (!QDir().mkpath(m_dest))
        throw Failure{TBackupFile::Error::OverwritingFailed};
    checkExtent();
    m_target = std::make_unique<QFile>(path);
    m_targetTime = TBackupFile::fromDosTime(dosTime);
    m_targetDataDone = false;
    if (!m_target->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_writeFailure = FileWriteErrorText(path, *m_target);
        m_target.reset();
        throw Failure{TBackupFile::Error::OverwritingFailed};
    }
    m_restored << path;
    copyChunks(m_target.get());
    m_targetDataDone = true;
}

void Restorer::finishTarget() {
    if (!m_target)
        return;
    if (!m_target->flush()) {
        m_writeFailure = FileWriteErrorText(m_target->fileName(), *m_target);
        throw Failure{TBackupFile::Error::OverwritingFailed};
    }
    if (m_targetTime.isValid())
        m_target->setFileTime(m_targetTime, QFileDevice::FileModificationTime);
    m_target->close();
    m_target.reset();
}

void Restorer::checkExtent() {
    constexpr qint64 AlwaysAllowed = 1 << 20;
    const EntryExtent e = measureChunks(m_in);
    if (e.unpacked > AlwaysAllowed && e.unpacked > e.stored * TBackupFile::MaxExpansion)
        throw Failure{TBackupFile::Error::EntryTooLarge};
    const QStorageInfo disk(m_dest);
    if (disk.isValid() && e.unpacked > disk.bytesAvailable())
        throw Failure{TBackupFile::Error::EntryTooLarge};
}

void Restorer::copyChunks(QFile* sink) {
    constexpr int PieceSize = TBackupFile::PieceSize;
    for (;;) {
        const qint32 len = getInt(m_in);
        if (len == 0)
            return;
        if (len > PieceSize || len < -PieceSize)
            throw Failure{TBackupFile::Error::CannotReadArchive};
        const QByteArray data = getBytes(m_in, len > 0 ? len : -qint64(len));
        const QByteArray piece = len > 0 ? inflatePiece(data) : data;
        if (sink && sink->write(piece) != piece.size()) {
            m_writeFailure = FileWriteErrorText(sink->fileName(), *sink);
            throw Failure{TBackupFile::Error::OverwritingFailed};
        }
        if (m_progress)
            m_progress(m_in.pos(), m_in.size());
    }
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
    Restorer restorer(archiveName, destFolder, m_progress, m_volumeQuestion, m_writeFailure,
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
