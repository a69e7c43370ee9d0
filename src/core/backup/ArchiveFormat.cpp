/*
 * Provides the low-level pieces of the backup archive. They cover text in the ANSI code page and
 * little-endian 32-bit integers, along with exact reads and writes that throw Failure on any short
 * transfer. They also inflate one compressed piece and measure an entry's chunks in a pass that
 * restores the position. Stored names are reduced to their last path part and checked.
 */
#include "core/backup/ArchiveFormat.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <zlib.h>

namespace ArchiveFormat {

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

// Throws unless exactly count bytes arrive.
QByteArray getBytes(QIODevice& in, qint64 count) {
    QByteArray bytes = in.read(count);
    if (bytes.size() != count)
        throw Failure{TBackupFile::Error::CannotReadArchive};
    return bytes;
}

qint32 getInt(QIODevice& in) {
    return qFromLittleEndian<qint32>(getBytes(in, 4).constData());
}

// The whole stream must inflate in one call into a buffer of PieceSize. A stream that is larger or
// truncated stops short of its end and throws. The result is cut to the bytes produced.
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

// Each chunk is a 32-bit length followed by its bytes, and a zero length ends the list. A positive
// length counts a whole PieceSize as unpacked, a negative one its own size; stored also counts
// each chunk's 4-byte length field. A length beyond PieceSize in either direction, or a seek past
// the end, throws; otherwise the start position is restored.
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

// Keeps the text after the last '/' or '\'; with neither, it keeps the whole name, so "a\b/c.txt"
// gives "c.txt".
QString bareName(const QString& stored) {
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    return stored.mid(cut + 1);
}

// Rejects an empty name, "." and "..", and any name holding a control character below 0x20.
bool isFileName(const QString& bare) {
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return false;
    return std::none_of(bare.cbegin(), bare.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

} // namespace ArchiveFormat
