#pragma once

#include "core/backup/TBackupFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// The byte layout of the ".tvb" archive that writing and restoring share:
// little-endian integers, ANSI names, zlib pieces and the entry marks.
// Every damage found is thrown as a Failure carrying the archive's error.
namespace ArchiveFormat {

// GB18030 is byte-for-byte GBK wherever GBK has the character, and it can
// still write the rare name that GBK cannot.
inline constexpr const char* AnsiCodec = "GB18030";
inline constexpr char DataMark[4] = {'E', 'C', '2', '\0'};
// Longest name accepted when reading: anything larger is damage, not a path.
inline constexpr qint32 MaxNameLength = 32768;

struct Failure {
    TBackupFile::Error error;
};

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
void putInt(QIODevice& out, qint32 value);
void putBytes(QIODevice& out, QByteArrayView bytes);
QByteArray getBytes(QIODevice& in, qint64 count);
qint32 getInt(QIODevice& in);
// The piece a zlib stream holds (at most PieceSize bytes).
QByteArray inflatePiece(const QByteArray& stream);

// Largest number of bytes the chunks ahead of `in` can unpack to (a stored
// zlib stream never gives more than a piece), and how many bytes they take
// in the archive. Only lengths are read; the position is kept.
struct EntryExtent {
    qint64 unpacked = 0;
    qint64 stored = 0;
};
EntryExtent measureChunks(QIODevice& in);

// The last component of a stored path, whichever separator wrote it.
QString bareName(const QString& stored);
// A name a file can have here: no folder of its own, no control characters
// (a NUL would cut the name the system sees short).
bool isFileName(const QString& bare);

} // namespace ArchiveFormat
