#include "printing/print/PdfCompression.h"

#include <atomic>
#include <zlib.h>

namespace {

// zlib's fast levels (1-3) differ little in speed on page streams; 3 gives
// the smallest files of them.
constexpr int PageLevel = 3;
// zlib's own values for deflateInit.
constexpr int DefaultMemLevel = 8;

std::atomic<int> g_fastJobs{0};

} // namespace

PdfCompression::PdfCompression() {
    ++g_fastJobs;
}

PdfCompression::~PdfCompression() {
    --g_fastJobs;
}

// Qt calls zlib's deflateInit; this program's definition comes first in the
// dynamic linker's search and is what Qt's calls reach. It does what zlib's
// own does, through deflateInit2_, choosing the level as described above.
extern "C" __attribute__((visibility("default"))) int
deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    if (level == Z_DEFAULT_COMPRESSION && g_fastJobs.load(std::memory_order_relaxed) > 0)
        level = PageLevel;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, DefaultMemLevel, Z_DEFAULT_STRATEGY,
                         version, streamSize);
}
