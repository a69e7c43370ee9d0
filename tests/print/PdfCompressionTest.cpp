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

qint64 sizeOf(const QString& file) {
    return QFile(file).size();
}

} // namespace

// Qt's PDF writer reaches zlib through this program's deflateInit: inside a
// print job its pages are compressed at the faster level, which shows in the
// size of the file, not in what it shows.
TEST(PdfCompression, AJobCompressesPagesFasterAndTheyReadTheSame) {
    QTemporaryDir dir;
    const QString plain = writePdf(dir.filePath(QStringLiteral("plain.pdf")));
    QString fast;
    {
        const PdfCompression job;
        fast = writePdf(dir.filePath(QStringLiteral("fast.pdf")));
    }
    const QString after = writePdf(dir.filePath(QStringLiteral("after.pdf")));
    EXPECT_GT(sizeOf(fast), sizeOf(plain));
    EXPECT_EQ(sizeOf(after), sizeOf(plain));
    EXPECT_EQ(PdfWordBoxes(fast), PdfWordBoxes(plain));
}

// Streams that ask for a level of their own keep it, job or not.
TEST(PdfCompression, AnExplicitLevelIsKept) {
    const QByteArray text = QByteArray("0 0 Td <0001> Tj\n175 0 Td <0002> Tj\n").repeated(400);
    const auto compressed = [&](int level) {
        z_stream z{};
        EXPECT_EQ(deflateInit(&z, level), Z_OK);
        QByteArray out(int(deflateBound(&z, uLong(text.size()))), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = uInt(text.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(int(z.total_out));
        deflateEnd(&z);
        return out;
    };
    const QByteArray best = compressed(9);
    const QByteArray byDefault = compressed(Z_DEFAULT_COMPRESSION);
    const PdfCompression job;
    EXPECT_EQ(compressed(9), best);
    EXPECT_NE(compressed(Z_DEFAULT_COMPRESSION), byDefault);
}
