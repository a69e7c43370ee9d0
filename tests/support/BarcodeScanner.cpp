#include "support/BarcodeScanner.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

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
    return scanFile(page + QStringLiteral(".png"), reader);
}

} // namespace BarcodeScanner
