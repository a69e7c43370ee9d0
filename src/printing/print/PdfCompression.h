#pragma once

// While one of these lives, zlib streams opened at the default level
// (Z_DEFAULT_COMPRESSION, as Qt's PDF writer opens one for every page and for
// every embedded font) compress at a faster level instead. A page of a
// waybill template compresses to about 11 % more bytes but in little more
// than half the time, and that time is a quarter of what drawing a page
// costs. Streams opened with a level of their own (the backup's) are not
// touched.
class PdfCompression {
public:
    PdfCompression();
    ~PdfCompression();
    PdfCompression(const PdfCompression&) = delete;
    PdfCompression& operator=(const PdfCompression&) = delete;
};
