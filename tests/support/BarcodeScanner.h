#pragma once

#include <QString>
#include <QStringList>

class QImage;

// What a scanner reads back: one "TYPE:data" line per code found. Every test
// that reads barcodes goes through here, so all of them scan with the same
// readers and settings.
namespace BarcodeScanner {

// zbarimg reads the 1-D codes and QR Code (UPC-A and UPC-E under their own
// names rather than as EAN-13; types as "CODE-128", "QR-Code"). It has no
// Data Matrix decoder and does not decode PDF417, so those are read with
// ZXingReader (zxing-cpp; types as "DataMatrix", "PDF417", "QRCode").
enum class Reader { Zbar, Zxing };

// The codes in a picture file.
QStringList scanFile(const QString& imageFile, Reader reader = Reader::Zbar);
// The codes in a picture.
QStringList scanImage(const QImage& image, Reader reader = Reader::Zbar);
// The codes on the first page of a PDF, rendered at `dpi` as a printer
// would put it on paper (pdftoppm) and cut down to its printed area.
QStringList scanPdf(const QString& pdfFile, Reader reader = Reader::Zbar, int dpi = 300);

} // namespace BarcodeScanner
