#include "printing/print/PdfCompression.h"
#include "PrintFixture.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QString writePdf(const QString& file) {
    QPdfWriter writer(file);
    writer.setResolution(1200);
    QPainter painter(&writer);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 300 + line * 200,
                             QStringLiteral("运单 SF%1 收件人%2 上海市浦东新区")
                                 .arg(page * 100 + line)
                                 .arg(line));
    }
    painter.end();
    return file;
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray PageText =
    QByteArray("BT\n/F7 175 Tf 1 0 0 -1 0 0 Tm\n616 -905.5 Td <0001> Tj\n175 0 Td <0002> Tj\nET\n")
        .repeated(300);

// Compresses `text` through zlib's streaming calls: the input in pieces of
// `inStep` bytes, the output taken `outStep` bytes at a time.
QByteArray compressed(int level, const QByteArray& text, int inStep, int outStep) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, level), Z_OK);
    QByteArray out;
    QByteArray room(outStep, '\0');
    qsizetype fed = 0;
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        const bool last = fed >= text.size();
        if (!last && z.avail_in == 0) {
            const qsizetype n = std::min<qsizetype>(inStep, text.size() - fed);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData() + fed));
            z.avail_in = uInt(n);
            fed += n;
        }
        z.next_out = reinterpret_cast<Bytef*>(room.data());
        z.avail_out = uInt(room.size());
        ret = deflate(&z, fed >= text.size() ? Z_FINISH : Z_NO_FLUSH);
        EXPECT_TRUE(ret == Z_OK || ret == Z_STREAM_END) << ret;
        if (ret != Z_OK && ret != Z_STREAM_END)
            break;
        out.append(room.constData(), room.size() - z.avail_out);
    }
    EXPECT_EQ(z.total_in, uLong(text.size()));
    EXPECT_EQ(z.total_out, uLong(out.size()));
    EXPECT_EQ(deflateEnd(&z), Z_OK);
    return out;
}

QByteArray inflated(const QByteArray& data) {
    QByteArray out(PageText.size() * 2, '\0');
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())),
              Z_OK);
    out.resize(qsizetype(size));
    return out;
}

} // namespace

// Qt's PDF writer reaches zlib through this program: inside a print job its
// pages are compressed the faster way, which shows in the bytes of the file,
// not in what it shows.
TEST(PdfCompression, AJobCompressesPagesTheFastWayAndTheyReadTheSame) {
    QTemporaryDir dir;
    const QString plain = writePdf(dir.filePath(QStringLiteral("plain.pdf")));
    QString fast;
    {
        const PdfCompression job;
        fast = writePdf(dir.filePath(QStringLiteral("fast.pdf")));
    }
    const QString after = writePdf(dir.filePath(QStringLiteral("after.pdf")));
    EXPECT_NE(readAll(fast).size(), readAll(plain).size());
    EXPECT_EQ(readAll(after).size(), readAll(plain).size());
    EXPECT_EQ(PdfWordBoxes(fast), PdfWordBoxes(plain));
    EXPECT_EQ(PdfPagePictures(fast), PdfPagePictures(plain));
}

// A stream of a job gives valid zlib data however its input and output are
// cut; one with a level of its own is zlib's, job or not.
TEST(PdfCompression, StreamsRoundTripAndExplicitLevelsStayZlibs) {
    const QByteArray best = compressed(9, PageText, 1 << 20, 1 << 20);
    const QByteArray byDefault = compressed(Z_DEFAULT_COMPRESSION, PageText, 1 << 20, 1 << 20);
    const PdfCompression job;
    EXPECT_EQ(compressed(9, PageText, 1 << 20, 1 << 20), best);
    const struct {
        int inStep, outStep;
    } cuts[] = {{1 << 20, 1 << 20}, {1000, 1 << 20}, {1 << 20, 7}, {333, 64}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(testing::Message() << cut.inStep << " in, " << cut.outStep << " out");
        const QByteArray fast =
            compressed(Z_DEFAULT_COMPRESSION, PageText, cut.inStep, cut.outStep);
        EXPECT_NE(fast, byDefault);
        EXPECT_EQ(inflated(fast), PageText);
    }
}

// Output flushed part way cannot be given; such a caller is told so, and
// zlib's other calls refuse the stream instead of misreading it.
TEST(PdfCompression, WhatAJobStreamCannotDoIsRefused) {
    const PdfCompression job;
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    QByteArray text("abc");
    QByteArray room(64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(text.data());
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(room.data());
    z.avail_out = uInt(room.size());
    EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_STREAM_ERROR);
    EXPECT_EQ(deflateParams(&z, 9, Z_DEFAULT_STRATEGY), Z_STREAM_ERROR);
    EXPECT_EQ(deflateEnd(&z), Z_DATA_ERROR); // ended before its end
}
