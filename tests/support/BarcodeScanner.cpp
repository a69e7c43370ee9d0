#include "support/BarcodeScanner.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace BarcodeScanner {

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ZXingReader describes each code in a block of "Name:   value" lines; only
// its text ("Text:  \"...\"") and its format are kept.
QStringList zxingCodes(const QString& output) {
    QStringList codes;
    QString text;
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(QLatin1String("Text:")))
            text = line.mid(5).trimmed().chopped(1).mid(1);
        else if (line.startsWith(QLatin1String("Format:")))
            codes << line.mid(7).trimmed() + u':' + text;
    }
    return codes;
}

// The page cut down to what is printed on it and a white margin, as a
// scanner is aimed at the print: ZXing looks for a Data Matrix from the
// middle of the picture outwards and misses one near a corner of a blank page.
QImage inkedArea(const QImage& page) {
    QRect ink;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qGray(line[x]) < 128)
                ink |= QRect(x, y, 1, 1);
    }
    if (ink.isEmpty())
        return page;
    const int margin = 100;
    QImage out(ink.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < ink.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(page.constScanLine(ink.top() + y)) + ink.left(),
                    ink.width(), reinterpret_cast<QRgb*>(out.scanLine(margin + y)) + margin);
    return out;
}

} // namespace

QStringList scanFile(const QString& imageFile, Reader reader) {
    if (reader == Reader::Zxing)
        return zxingCodes(run(QStringLiteral("ZXingReader"), {imageFile}));
    return run(QStringLiteral("zbarimg"),
               {QStringLiteral("-q"), QStringLiteral("--nodbus"), QStringLiteral("-Supca.enable"),
                QStringLiteral("-Supce.enable"), imageFile})
        .split(u'\n', Qt::SkipEmptyParts);
}

QStringList scanImage(const QImage& image, Reader reader) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file))
        return {QStringLiteral("(picture not saved)")};
    return scanFile(file, reader);
}

QStringList scanPdf(const QString& pdfFile, Reader reader, int dpi) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page"));
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdfFile, page});
    const QImage rendered(page + QStringLiteral(".png"));
    if (rendered.isNull())
        return {QStringLiteral("(page not rendered)")};
    return scanImage(inkedArea(rendered.convertToFormat(QImage::Format_RGB32)), reader);
}

} // namespace BarcodeScanner
