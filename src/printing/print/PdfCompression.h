#pragma once

// While one of these lives, the zlib streams opened at the default level
// (Z_DEFAULT_COMPRESSION), as Qt's PDF writer opens one for every page and
// every embedded font, are compressed in one piece by libdeflate at its
// fastest level when they are finished: about half the time of zlib's fastest
// level, and smaller. Compressing a page had been a quarter of what drawing
// one costs. Streams opened with a level of their own (the backup's, PNG
// pictures) go to zlib as before.
class PdfCompression {
public:
    PdfCompression();
    ~PdfCompression();
    PdfCompression(const PdfCompression&) = delete;
    PdfCompression& operator=(const PdfCompression&) = delete;
};
