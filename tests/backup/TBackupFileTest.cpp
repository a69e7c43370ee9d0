/*
 * Tests TBackupFile from both ends: backups of real files in temporary folders are parsed back
 * with archive_bytes::parse, and restores are fed archives assembled byte by byte with Builder.
 * Backup checks cover how content is cut into pieces, whether each piece is deflated or stored,
 * the header counts, the GBK names and the DOS timestamps. Restore checks cover bare output names,
 * several kinds of damaged archive, an oversized entry and a two-volume archive. Errors are seen
 * through the scripted prompter installed by PrompterGuard, or through lastError when reporting is
 * off. The last test covers file list expansion.
 */
#include "ArchiveBytes.h"

#include "core/backup/TBackupFile.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace archive_bytes;

namespace {

// A failed open is only a non-fatal expectation, and the empty result that follows makes the
// caller's comparison fail as well, with the path printed.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Creating the parent folders first lets tests write into nested paths such as sub/deeper. The
    // ASSERT below returns only from this helper, not from the test.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Repeats a line of multi-byte UTF-8 and ASCII with a varying counter, so the content compresses
// well without being uniform. left() trims the last line to the exact size, and a size of 0 gives
// an empty array.
QByteArray textBytes(qsizetype size) {
    QByteArray b;
    while (b.size() < size)
        b += "收件人 ABC 快递单 " + QByteArray::number(b.size() % 97) + '\n';
    return b.left(size);
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    // A fixed seed makes the bytes the same on every run, and uniform random bytes do not shrink
    // under deflate.
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

QByteArray gbk(const QString& s) {
    return QStringEncoder("GBK").encode(s);
}

// One file archived on its own and parsed back from the bytes on disk.
Entry archiveOne(const QTemporaryDir& dir, const QByteArray& content) {
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    writeFile(file, content);
    const QString tvb = dir.filePath(QStringLiteral("one.tvb"));
    TBackupFile backup;
    // EXPECT is used instead of ASSERT because the helper returns a value. If there are no
    // entries, value(0) returns a default Entry, so the caller's checks fail rather than crash.
    EXPECT_TRUE(backup.backup(QStringList{file}, tvb));
    const Archive a = parse(readAll(tvb));
    EXPECT_EQ(a.entries.size(), 1);
    return a.entries.value(0);
}

} // namespace

TEST(TBackupFile, PiecesOf16384BytesEachTheirOwnLevel9Stream) {
    struct Case {
        qsizetype size;
        QList<qsizetype> pieces;
    };
    // Each case pairs a content size with its expected piece sizes. For example, 16385 bytes
    // splits into 16384 and 1, and size 0 yields no chunks.
    const Case cases[] = {{0, {}},
                          {1, {1}},
                          {16384, {16384}},
                          {16385, {16384, 1}},
                          {3 * 16384 + 100, {16384, 16384, 16384, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QTemporaryDir dir;
        const QByteArray content = textBytes(c.size);
        const Entry e = archiveOne(dir, content);
        EXPECT_EQ(e.mark, QByteArray("EC2\0", 4));
        ASSERT_EQ(e.chunks.size(), c.pieces.size());
        QByteArray joined;
        for (int i = 0; i < e.chunks.size(); ++i) {
            const Chunk& ch = e.chunks[i];
            // A positive length marks a deflated chunk. A stored chunk carries minus its size, as
            // the raw-piece test below shows.
            EXPECT_GT(ch.length, 0) << "text shrinks, so every piece is deflated";
            EXPECT_EQ(ch.piece.size(), c.pieces[i]);
            // zlib header: deflate, 32K window, no preset dictionary, check bits.
            EXPECT_EQ(quint8(ch.payload[0]), 0x78);
            EXPECT_EQ(quint8(ch.payload[1]) & 0x20, 0);
            // For the level 9 header 0x78 0xDA, 120*256+218 = 30938 = 31*998, so the check bits
            // pass.
            EXPECT_EQ((0x78 * 256 + quint8(ch.payload[1])) % 31, 0);
            joined += ch.piece;
        }
        // Joining the pieces in order must give back the input exactly, so no byte is lost or
        // repeated at a piece border.
        EXPECT_EQ(joined, content);
    }
}

TEST(TBackupFile, IncompressiblePieceIsStoredRawAndRoundTrips) {
    QTemporaryDir dir;
    // The first 16384 bytes are all random and do not shrink. The second piece is 3000 random
    // bytes plus 5000 text bytes, 8000 in all.
    const QByteArray content = randomBytes(16384 + 3000, 7) + textBytes(5000);
    const Entry e = archiveOne(dir, content);
    ASSERT_EQ(e.chunks.size(), 2);
    EXPECT_EQ(e.chunks[0].length, -16384);
    EXPECT_EQ(e.chunks[0].payload, content.left(16384));
    // The second piece is part random, part text: it shrinks.
    EXPECT_GT(e.chunks[1].length, 0);

    // A separate TBackupFile does the restore, so nothing kept by the backup object can help it.
    TBackupFile restore;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(restore.restore(dir.filePath(QStringLiteral("one.tvb")), out));
    EXPECT_EQ(readAll(out + QStringLiteral("/data.bin")), content);
}

TEST(TBackupFile, HeaderCountsSizesAndLowerCasedAnsiNames) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("备份Data"));
    const QString a = folder + QStringLiteral("/Tovenmark.DB");
    const QString b = folder + QStringLiteral("/说明.TXT");
    writeFile(a, textBytes(40000));
    // The empty file still counts toward fileCount but adds nothing to totalSize and gets no
    // chunks.
    writeFile(b, QByteArray());
    const QDateTime when(QDate(2024, 3, 9), QTime(14, 27, 41));
    {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QString tvb = dir.filePath(QStringLiteral("two.tvb"));
    TBackupFile backup;
    // The same file is listed twice yet archived once, which is why the count is 2.
    ASSERT_TRUE(backup.backup(QStringList{a, b, a}, tvb));
    const Archive arc = parse(readAll(tvb));
    EXPECT_EQ(arc.title, QByteArray());
    EXPECT_EQ(arc.fileCount, 2);
    EXPECT_EQ(arc.totalSize, 40000);
    EXPECT_EQ(arc.trailing, 0);
    ASSERT_EQ(arc.entries.size(), 2);
    // Names are stored as the absolute path, lower-cased and then GBK-encoded, so the Chinese
    // folder name and the .TXT extension both show up here in lower case.
    EXPECT_EQ(arc.entries[0].name, gbk(QFileInfo(a).absoluteFilePath().toLower()));
    EXPECT_EQ(arc.entries[1].name, gbk(QFileInfo(b).absoluteFilePath().toLower()));
    // MS-DOS: date in the high word, time (two-second steps) in the low word.
    const quint32 date = (2024 - 1980) << 9 | 3 << 5 | 9;
    // The day sits in the low 5 bits of the date word, the month in the next 4, and the year as an
    // offset from 1980 above them. The 41 seconds become 20 two-second steps, since integer
    // division drops the odd second.
    const quint32 time = 14 << 11 | 27 << 5 | 41 / 2;
    EXPECT_EQ(arc.entries[0].dosTime, date << 16 | time);
    EXPECT_TRUE(arc.entries[1].chunks.isEmpty());
}

TEST(TBackupFile, RestoreWritesBareNamesWithTheirTimesWhateverThePaths) {
    const QByteArray db = textBytes(20000);
    const QByteArray readme = QStringLiteral("备份时间：2024年\r\n").toUtf8();
    const quint32 dosTime =
        quint32((2023 - 1980) << 9 | 12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 58 / 2);
    QTemporaryDir dir;
    const QString tvb = dir.filePath(QStringLiteral("foreign.tvb"));
    // As the Builder calls show, the archive holds a header with total size and file count, then
    // each entry's name and time, its chunks and a closing zero, and a final zero after the last
    // entry. One name is a backslash path and the other a slash path.
    writeFile(tvb, Builder()
                       .header(qint32(db.size() + readme.size()), 2)
                       .entryStart(gbk(QStringLiteral("c:\\program files\\莫罗文\\tovenmark.db")),
                                   dosTime)
                       .packed(db.left(16384))
                       .packed(db.mid(16384))
                       .i32(0)
                       .entryStart("/home/other/app/tmp/readme.txt")
                       .stored(readme)
                       .i32(0)
                       .i32(0)
                       .bytes());
    const QString out = dir.filePath(QStringLiteral("dest"));
    TBackupFile restore;
    ASSERT_TRUE(restore.restore(tvb, out));
    EXPECT_EQ(readAll(out + QStringLiteral("/tovenmark.db")), db);
    EXPECT_EQ(readAll(out + QStringLiteral("/readme.txt")), readme);
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/tovenmark.db")).lastModified(),
              QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    // Only the last path component is kept, so exactly two files land directly in the output
    // folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
}

TEST(TBackupFile, DamagedArchivesFailWithTheirMessageAndLeaveNoFile) {
    const QByteArray piece = textBytes(5000);
    const QByteArray good =
        Builder().header().entryStart("x/a.db").packed(piece).i32(0).i32(0).bytes();
    QByteArray badStream = good;
    // This byte lies inside the single packed chunk, before the two closing zero words, so the
    // framing still parses while the deflate stream is broken.
    badStream[badStream.size() - 20] = char(badStream[badStream.size() - 20] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    // Framing problems report "Cannot read archive", unexpected marks or names report "Invalid
    // archive type", and a bad stream reports "Compression error".
    const Case cases[] = {
        {"empty file", QByteArray(), QStringLiteral("Cannot read archive")},
        {"cut in the header", good.left(6), QStringLiteral("Cannot read archive")},
        {"cut in a chunk", good.left(good.size() - 12), QStringLiteral("Cannot read archive")},
        {"no end mark", good.left(good.size() - 4), QStringLiteral("Cannot read archive")},
        {"wrong data mark",
         Builder().header().name("a.db").i32(0).raw("PK\3\4").i32(0).i32(0).bytes(),
         QStringLiteral("Invalid archive type")},
        {"broken deflate stream", badStream, QStringLiteral("Compression error")},
        {"chunk longer than a piece", Builder().header().entryStart("a.db").i32(1 << 30).bytes(),
         QStringLiteral("Cannot read archive")},
        {"negative name length", Builder().header().i32(-5).bytes(),
         QStringLiteral("Cannot read archive")},
        {"name that is no file", Builder().header().entryStart("c:\\tmp\\..").i32(0).i32(0).bytes(),
         QStringLiteral("Invalid archive type")},
        {"name with a NUL",
         Builder().header().entryStart(QByteArray("a\0b.db", 6)).i32(0).i32(0).bytes(),
         QStringLiteral("Invalid archive type")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString tvb = dir.filePath(QStringLiteral("bad.tvb"));
        writeFile(tvb, c.bytes);
        const QString out = dir.filePath(QStringLiteral("dest"));
        PrompterGuard prompter;
        TBackupFile restore;
        EXPECT_FALSE(restore.restore(tvb, out));
        // Each failure shows exactly one error prompt.
        ASSERT_EQ(prompter->calls().size(), 1);
        EXPECT_EQ(prompter->last().text, c.message);
        EXPECT_EQ(prompter->last().icon, Prompter::Icon::Error);
        // A failed restore leaves no file behind, not even a partial one.
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    }
    PrompterGuard prompter;
    TBackupFile restore;
    // A missing archive file fails with no prompt at all.
    EXPECT_FALSE(restore.restore(QStringLiteral("/nonexistent/x.tvb"), QDir::tempPath()));
    EXPECT_TRUE(prompter->calls().isEmpty());
}

TEST(TBackupFile, AnEntryThatWouldBlowUpIsRefusedBeforeWriting) {
    // 4 MB of blanks in a few kilobytes, like a readme made to fill the disk.
    Builder bomb;
    // The header declares size 0 and one file, and then 256 full pieces of blanks follow.
    bomb.header(0, 1).entryStart("c:\\app\\readme.txt");
    for (int i = 0; i < 256; ++i)
        bomb.packed(QByteArray(TBackupFile::PieceSize, ' '));
    QTemporaryDir dir;
    const QString tvb = dir.filePath(QStringLiteral("bomb.tvb"));
    writeFile(tvb, bomb.i32(0).i32(0).bytes());
    const QString out = dir.filePath(QStringLiteral("dest"));
    TBackupFile restore;
    // With reporting off, the refusal is read from lastError, and no PrompterGuard is needed.
    restore.setReportErrors(false);
    EXPECT_FALSE(restore.restore(tvb, out));
    EXPECT_EQ(restore.lastError(), TBackupFile::Error::EntryTooLarge);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());

    // The same blanks in a real database's proportion still restore.
    Builder fair;
    fair.header(0, 1).entryStart("c:\\app\\tovenmark.db");
    // Each piece is one eighth random and seven eighths blanks. It compresses far less than pure
    // blanks, so these 80 pieces are accepted.
    for (int i = 0; i < 80; ++i)
        fair.packed(randomBytes(TBackupFile::PieceSize / 8, quint32(i)) +
                    QByteArray(TBackupFile::PieceSize * 7 / 8, ' '));
    writeFile(tvb, fair.i32(0).i32(0).bytes());
    // The same object and output folder are reused after the refusal, so the earlier failure must
    // not block this restore.
    EXPECT_TRUE(restore.restore(tvb, out));
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/tovenmark.db")).size(), 80 * TBackupFile::PieceSize);
}

TEST(TBackupFile, ReadsVolumesAndSkipsTheFileList) {
    const QByteArray first = textBytes(16384);
    const QByteArray rest = randomBytes(700, 3);
    QTemporaryDir dir;
    // The FILE:LIST entry must not be written out. The trailing NEXT:DISK002 name ends this volume
    // and makes restore ask for disk 2.
    writeFile(dir.filePath(QStringLiteral("multi.tvb")), Builder()
                                                             .header(0, 2)
                                                             .entryStart("FILE:LIST")
                                                             .packed("1\r\n2\r\n")
                                                             .i32(0)
                                                             .entryStart("d:\\app\\big.db")
                                                             .packed(first)
                                                             .i32(0)
                                                             .name("NEXT:DISK002")
                                                             .bytes());
    // The second volume, named with the same base and extension 002, opens with the mark and
    // continues big.db with a stored chunk before its own entry. That is why big.db must equal
    // first + rest.
    writeFile(dir.filePath(QStringLiteral("multi.002")), Builder()
                                                             .raw(QByteArray("EC2\0", 4))
                                                             .stored(rest)
                                                             .i32(0)
                                                             .entryStart("d:\\app\\small.txt")
                                                             .packed("ok")
                                                             .i32(0)
                                                             .i32(0)
                                                             .bytes());
    PrompterGuard prompter;
    // Answering yes lets restore go on to the next volume after the single prompt.
    prompter->answerYes();
    TBackupFile restore;
    const QString out = dir.filePath(QStringLiteral("dest"));
    ASSERT_TRUE(restore.restore(dir.filePath(QStringLiteral("multi.tvb")), out));
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("Please insert disk 2 and click OK to continue."));
    EXPECT_EQ(readAll(out + QStringLiteral("/big.db")), first + rest);
    EXPECT_EQ(readAll(out + QStringLiteral("/small.txt")), QByteArray("ok"));
    // entryList sorts by name and must show only the two data files.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{QStringLiteral("big.db"), QStringLiteral("small.txt")}));
}

TEST(TBackupFile, FailedBackupKeepsAnOlderArchiveAndSaysWhy) {
    QTemporaryDir dir;
    const QString tvb = dir.filePath(QStringLiteral("old.tvb"));
    writeFile(tvb, "older archive");
    const QString file = dir.filePath(QStringLiteral("a.db"));
    writeFile(file, "data");
    struct Case {
        QString archive;
        QStringList files;
        QString message;
    };
    // Clearing all permissions makes a.db unreadable. When the process can still read it anyway,
    // that case's message is empty and the loop skips it.
    QFile unreadable(file);
    unreadable.setPermissions(QFileDevice::Permissions());
    const bool canStillRead = QFile(file).open(QIODevice::ReadOnly); // root reads anyway
    // The first case fails because the archive's folder does not exist. The second fails while
    // reading a.db with old.tvb as the target.
    const QList<Case> cases = {
        {dir.filePath(QStringLiteral("no/such/folder/x.tvb")),
         {file},
         QStringLiteral("Cannot write to archive")},
        {tvb, {file}, canStillRead ? QString() : QStringLiteral("Cannot read file")},
    };
    for (const Case& c : cases) {
        if (c.message.isEmpty())
            continue;
        PrompterGuard prompter;
        TBackupFile backup;
        EXPECT_FALSE(backup.backup(c.files, c.archive));
        ASSERT_FALSE(prompter->calls().isEmpty());
        EXPECT_EQ(prompter->last().text, c.message);
    }
    // Neither failure changed the existing archive's bytes.
    EXPECT_EQ(readAll(tvb), QByteArray("older archive"));
}

TEST(TBackupFile, FileListExpandsWildcardsAndSubfoldersButNeverTheArchive) {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Root");
    // out.db sits among the inputs and is also the archive path, so it must be left out of every
    // expansion.
    for (const char* f : {"a.db", "B.DB", "c.txt", "sub/d.db", "sub/deeper/e.db", "out.db"})
        writeFile(root + QLatin1Char('/') + QLatin1String(f), "x");
    const QString archive = root + QStringLiteral("/out.db");
    auto rel = [&](const QStringList& files) {
        QStringList r;
        for (const QString& f : files)
            r << QDir(root).relativeFilePath(f);
        // Sorting makes the comparison independent of traversal order. The default case-sensitive
        // sort puts "B.DB" before "a.db".
        r.sort();
        return r;
    };
    // The pattern matches B.DB regardless of case, leaves out the archive out.db, and does not
    // descend into sub without /s.
    EXPECT_EQ(rel(TBackupFile::expandFileList({root + QStringLiteral("/*.db")}, archive)),
              (QStringList{"B.DB", "a.db"}));
    // The " /s" suffix adds matches from subfolders at any depth.
    EXPECT_EQ(rel(TBackupFile::expandFileList({root + QStringLiteral("/*.db /s")}, archive)),
              (QStringList{"B.DB", "a.db", "sub/d.db", "sub/deeper/e.db"}));
    // The duplicate collapses to one entry, and neither the missing file nor the bare folder name
    // adds anything.
    EXPECT_EQ(rel(TBackupFile::expandFileList(
                  {root + QStringLiteral("/c.txt"), root + QStringLiteral("/c.txt"),
                   root + QStringLiteral("/missing.txt"), root + QStringLiteral("/sub")},
                  archive)),
              (QStringList{"c.txt"}));
}
