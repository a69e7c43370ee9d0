#include "printing/print/PdfCompression.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <libdeflate.h>
#include <memory>
#include <vector>
#include <zlib.h>

// Qt calls zlib's deflateInit, deflate and deflateEnd. This program defines
// them too; the dynamic linker finds the program's definitions first, so Qt's
// calls come here. A stream opened during a job at the default level is kept
// here (WholeStream) and compressed in one piece when it is finished; every
// other stream goes on to zlib's own functions. Qt gives each page to its
// stream in one piece anyway, with Z_NO_FLUSH and then Z_FINISH.

namespace {

std::atomic<int> g_fastJobs{0};

constexpr int DeflateLevel = 1;

// The input of a stream until Z_FINISH, then its compressed form until all of
// it has been handed out.
struct WholeStream {
    std::vector<unsigned char> input;
    std::vector<unsigned char> output;
    size_t handedOut = 0;
    bool finished = false;
};

// Never called: a stream whose zalloc is this one is a WholeStream. zfree
// stays null, so zlib's own functions refuse such a stream instead of reading
// its state.
voidpf markWholeStream(voidpf, uInt, uInt) {
    return nullptr;
}

WholeStream* wholeStream(z_streamp stream) {
    return stream && stream->zalloc == markWholeStream
               ? static_cast<WholeStream*>(static_cast<void*>(stream->state))
               : nullptr;
}

libdeflate_compressor* compressor() {
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    thread_local std::unique_ptr<libdeflate_compressor, Free> one(
        libdeflate_alloc_compressor(DeflateLevel));
    return one.get();
}

template <typename Function> Function zlibOwn(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int finish(z_streamp stream, WholeStream& whole) {
    if (!whole.finished) {
        libdeflate_compressor* c = compressor();
        if (!c)
            return Z_MEM_ERROR;
        whole.output.resize(libdeflate_zlib_compress_bound(c, whole.input.size()));
        const size_t size = libdeflate_zlib_compress(c, whole.input.data(), whole.input.size(),
                                                     whole.output.data(), whole.output.size());
        if (size == 0)
            return Z_STREAM_ERROR;
        whole.output.resize(size);
        stream->adler = libdeflate_adler32(1, whole.input.data(), whole.input.size());
        whole.input = {};
        whole.finished = true;
    }
    const size_t left = whole.output.size() - whole.handedOut;
    if (left > 0 && stream->avail_out == 0)
        return Z_BUF_ERROR;
    const size_t n = std::min<size_t>(left, stream->avail_out);
    std::memcpy(stream->next_out, whole.output.data() + whole.handedOut, n);
    whole.handedOut += n;
    stream->next_out += n;
    stream->avail_out -= uInt(n);
    stream->total_out += n;
    return whole.handedOut == whole.output.size() ? Z_STREAM_END : Z_OK;
}

} // namespace

PdfCompression::PdfCompression() {
    ++g_fastJobs;
}

PdfCompression::~PdfCompression() {
    --g_fastJobs;
}

#define TVM_EXPORT extern "C" __attribute__((visibility("default")))

TVM_EXPORT int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    if (stream && level == Z_DEFAULT_COMPRESSION && g_fastJobs.load() > 0 && version &&
        version[0] == ZLIB_VERSION[0] && streamSize == int(sizeof(z_stream))) {
        stream->zalloc = markWholeStream;
        stream->zfree = nullptr;
        stream->opaque = nullptr;
        stream->state = static_cast<internal_state*>(static_cast<void*>(new WholeStream));
        stream->total_in = stream->total_out = 0;
        stream->msg = nullptr;
        stream->adler = 1;
        stream->data_type = Z_UNKNOWN;
        return Z_OK;
    }
    // What zlib's own deflateInit_ does.
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version,
                         streamSize);
}

TVM_EXPORT int deflate(z_streamp stream, int flush) {
    WholeStream* whole = wholeStream(stream);
    if (!whole) {
        static const auto own = zlibOwn<int (*)(z_streamp, int)>("deflate");
        return own ? own(stream, flush) : Z_STREAM_ERROR;
    }
    if (stream->avail_in > 0) {
        if (!stream->next_in || whole->finished)
            return Z_STREAM_ERROR;
        whole->input.insert(whole->input.end(), stream->next_in,
                            stream->next_in + stream->avail_in);
        stream->next_in += stream->avail_in;
        stream->total_in += stream->avail_in;
        stream->avail_in = 0;
    }
    if (flush == Z_FINISH)
        return finish(stream, *whole);
    // Only the whole input can be compressed in one piece; a caller that
    // needs its output flushed part way gets an error rather than less.
    return flush == Z_NO_FLUSH && !whole->finished ? Z_OK : Z_STREAM_ERROR;
}

TVM_EXPORT int deflateEnd(z_streamp stream) {
    WholeStream* whole = wholeStream(stream);
    if (!whole) {
        static const auto own = zlibOwn<int (*)(z_streamp)>("deflateEnd");
        return own ? own(stream) : Z_STREAM_ERROR;
    }
    const bool complete = whole->finished && whole->handedOut == whole->output.size();
    delete whole;
    stream->state = nullptr;
    stream->zalloc = nullptr;
    return complete ? Z_OK : Z_DATA_ERROR;
}
