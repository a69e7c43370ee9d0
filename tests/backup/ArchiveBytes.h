/*
 * Parses ".tvb" archives into title, totals, entries and chunks, and builds archives from pieces,
 * so tests can check and forge the on-disk layout. Every number is a little-endian 32-bit integer.
 * The header is a title length and title, then total size and file count. Then come entries, each
 * starting with a name length, where zero ends the list. Each entry holds a name, a time, a 4-byte
 * mark and chunks, which also end on a zero length.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

// Reads and builds ".tvb" archives byte by byte, independently of the
// program's reader, so tests see the layout a file on disk really has.
namespace archive_bytes {

struct Chunk {
    // A positive length marks a zlib piece, a negative one a raw piece of -length bytes.
    qint32 length = 0;  // as stored: negative for raw pieces
    QByteArray payload; // stored bytes
    QByteArray piece;   // the piece after inflating (or the raw bytes)
};
struct Entry {
    QByteArray name;
    quint32 dosTime = 0;
    QByteArray mark;
    QList<Chunk> chunks;
};
struct Archive {
    QByteArray title;
    qint32 totalSize = 0;
    qint32 fileCount = 0;
    QList<Entry> entries;
    // Anything after the zero length that closes the entries is counted here, so tests can assert
    // that nothing follows.
    qsizetype trailing = 0; // bytes after the end mark
};

inline QByteArray inflateAll(const QByteArray& stream) {
    // The output buffer is 1 MiB, so a piece that inflates to more than that fails here as well
    // and is reported as not a zlib stream.
    QByteArray out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(stream.constData()),
                   uLong(stream.size())) != Z_OK)
        throw std::runtime_error("not a zlib stream");
    out.resize(qsizetype(size));
    return out;
}

// Holds a reference to the bytes, so the array must outlive the cursor. Each read throws instead
// of going past the end.
class Cursor {
public:
    explicit Cursor(const QByteArray& b) : m_b(b) {}
    qint32 i32() {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(m_b.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray bytes(qsizetype n) {
        need(n);
        const QByteArray v = m_b.mid(m_pos, n);
        m_pos += n;
        return v;
    }
    qsizetype left() const { return m_b.size() - m_pos; }

private:
    void need(qsizetype n) const {
        // A negative count fails too, so a corrupt negative title or name length throws instead of
        // reading backwards.
        if (n < 0 || m_pos + n > m_b.size())
            throw std::runtime_error("archive ends early");
    }
    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

inline Archive parse(const QByteArray& bytes) {
    Cursor c(bytes);
    Archive a;
    // The title is read first, before the totals, matching the order header() writes.
    a.title = c.bytes(c.i32());
    a.totalSize = c.i32();
    a.fileCount = c.i32();
    for (qint32 n = c.i32(); n != 0; n = c.i32()) {
        Entry e;
        e.name = c.bytes(n);
        e.dosTime = quint32(c.i32());
        e.mark = c.bytes(4);
        for (qint32 len = c.i32(); len != 0; len = c.i32()) {
            Chunk ch;
            ch.length = len;
            ch.payload = c.bytes(len > 0 ? len : -len);
            // Only positive lengths are inflated; raw pieces are kept as stored.
            ch.piece = len > 0 ? inflateAll(ch.payload) : ch.payload;
            e.chunks << ch;
        }
        a.entries << e;
    }
    a.trailing = c.left();
    return a;
}

// Little builder for archives the program never writes itself.
class Builder {
public:
    Builder& i32(qint32 v) {
        char buf[4];
        qToLittleEndian(v, buf);
        m_b.append(buf, 4);
        return *this;
    }
    Builder& raw(const QByteArray& b) {
        m_b += b;
        return *this;
    }
    // Writes a zero-length title. Entries and the closing zero lengths are left to the caller, so
    // an archive can be cut off anywhere.
    Builder& header(qint32 total = 0, qint32 count = 1) { return i32(0).i32(total).i32(count); }
    Builder& name(const QByteArray& n) { return i32(qint32(n.size())).raw(n); }
    Builder& entryStart(const QByteArray& n, quint32 dosTime = 0x5A210000) {
        // The mark is the four bytes "EC2" plus a NUL.
        return name(n).i32(qint32(dosTime)).raw(QByteArray("EC2\0", 4));
    }
    Builder& packed(const QByteArray& piece) {
        QByteArray out(int(compressBound(uLong(piece.size()))), '\0');
        uLongf size = uLongf(out.size());
        // Level 9 is maximum compression, and compressBound guarantees the buffer is large enough.
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(piece.constData()), uLong(piece.size()), 9);
        out.resize(qsizetype(size));
        return i32(qint32(out.size())).raw(out);
    }
    Builder& stored(const QByteArray& piece) { return i32(-qint32(piece.size())).raw(piece); }
    QByteArray bytes() const { return m_b; }

private:
    QByteArray m_b;
};

} // namespace archive_bytes
