#include "printing/print/PdfMerge.h"

#include "core/AppError.h"
#include "printing/print/PdfObjectScan.h"
#include "printing/print/PdfPartFile.h"

#include <QDir>
#include <QSaveFile>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Copying stream data and whole files goes in steps of this size.
constexpr qint64 CopyStep = qint64(1) << 20;
// An object's dictionary is read with this much of the file first; only an
// object that does not end in it is read whole.
constexpr qint64 ScanStep = qint64(64) << 10;

// The joined file while it is written: a buffer in front of the QSaveFile,
// and where each object began, for the cross-reference table.
class JoinedFile {
public:
    explicit JoinedFile(const QString& path) : m_path(path), m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly))
            failed();
        m_buffer.reserve(BufferSize);
    }

    void write(QByteArrayView bytes) {
        if (m_buffer.size() + bytes.size() > BufferSize)
            flush();
        if (bytes.size() >= BufferSize) {
            put(bytes);
            return;
        }
        m_buffer.append(bytes);
    }
    void writeNumber(qint64 n) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        write(QByteArrayView(digits, end - digits));
    }
    qint64 pos() const { return m_written + m_buffer.size(); }

    void beginObject(int number) {
        if (size_t(number) >= m_offsets.size())
            m_offsets.resize(number + 1, 0);
        m_offsets[number] = pos();
        writeNumber(number);
        write(" 0 obj");
    }
    // The cross-reference table of objects 1 to `count` - 1, every one
    // written, and the trailer naming `root` and `info` (when not 0).
    void finish(int count, int root, int info, const QByteArray& id);

    void commit() {
        flush();
        if (!m_file.commit())
            failed();
    }

private:
    static constexpr qsizetype BufferSize = qsizetype(1) << 20;

    void flush() {
        put(m_buffer);
        m_buffer.resize(0);
    }
    void put(QByteArrayView bytes) {
        if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
            failed();
        m_written += bytes.size();
    }
    [[noreturn]] void failed() const {
        throw AppError(QStringLiteral("无法写入文件“%1”！").arg(QDir::toNativeSeparators(m_path)));
    }

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
};

void JoinedFile::finish(int count, int root, int info, const QByteArray& id) {
    const qint64 xref = pos();
    write("xref\n0 ");
    writeNumber(count);
    write("\n0000000000 65535 f \n");
    char entry[] = "0000000000 00000 n \n";
    for (int n = 1; n < count; ++n) {
        qint64 offset = n < qint64(m_offsets.size()) ? m_offsets[n] : 0;
        Q_ASSERT(offset > 0);
        for (int d = 9; d >= 0; --d, offset /= 10)
            entry[d] = char('0' + offset % 10);
        write(QByteArrayView(entry, 20));
    }
    write("trailer\n<<\n/Size ");
    writeNumber(count);
    if (info) {
        write("\n/Info ");
        writeNumber(info);
        write(" 0 R");
    }
    write("\n/Root ");
    writeNumber(root);
    write(" 0 R\n");
    if (!id.isEmpty()) {
        write("/ID ");
        write(id);
        write("\n");
    }
    write(">>\nstartxref\n");
    writeNumber(xref);
    write("\n%%EOF\n");
}

// New object numbers of one part by old number; 0 for an object left out.
using Renumbering = std::vector<int>;

// `bytes` with every reference of `refs` renumbered, written to `sink` (the
// joined file, or a Bytes).
template <typename Sink>
void writeRenumbered(Sink& sink, QByteArrayView bytes,
                     const QVarLengthArray<PdfObjectScan::Ref, 16>& refs, const Renumbering& map,
                     const PdfPartFile& part) {
    qsizetype at = 0;
    for (const PdfObjectScan::Ref& ref : refs) {
        const int number = size_t(ref.number) < map.size() ? map[ref.number] : 0;
        if (number == 0)
            part.unrecognised();
        sink.write(bytes.sliced(at, ref.begin - at));
        sink.writeNumber(number);
        sink.write(" 0 R");
        at = ref.end;
    }
    sink.write(bytes.sliced(at));
}

// A sink for writeRenumbered that keeps the bytes.
struct Bytes {
    QByteArray bytes;
    void write(QByteArrayView b) { bytes += b; }
    void writeNumber(qint64 n) { bytes += QByteArray::number(n); }
};

// Entries of `part` with their references renumbered by `map`.
std::vector<PdfPartFile::Entry> renumberedEntries(const std::vector<PdfPartFile::Entry>& entries,
                                                  const Renumbering& map, const PdfPartFile& part) {
    std::vector<PdfPartFile::Entry> renumbered;
    for (const PdfPartFile::Entry& e : entries) {
        const auto scan = PdfObjectScan::scan(e.value);
        if (!scan)
            part.unrecognised();
        Bytes value;
        writeRenumbered(value, e.value, scan->refs, map, part);
        renumbered.push_back({e.key, value.bytes});
    }
    return renumbered;
}

void writeEntries(JoinedFile& out, const std::vector<PdfPartFile::Entry>& entries) {
    for (const PdfPartFile::Entry& e : entries) {
        out.write(e.key);
        out.write(" ");
        out.write(e.value);
        out.write("\n");
    }
}

void copyBytes(JoinedFile& out, PdfPartFile& part, qint64 pos, qint64 n) {
    while (n > 0) {
        const qint64 step = std::min(n, CopyStep);
        out.write(part.read(pos, step));
        pos += step;
        n -= step;
    }
}

// The stream data of an object whose keyword `stream` is at `keyword`,
// copied byte for byte: /Length says where it ends, and the writer's
// "endstream" and "endobj" must stand right there.
void copyStream(JoinedFile& out, PdfPartFile& part, const PdfPartFile::Object& object,
                qint64 keyword, qint64 length) {
    const QByteArray eol = part.peek(keyword + 6, 2);
    const qint64 data = keyword + 6 + (eol == "\r\n" ? 2 : eol.startsWith('\n') ? 1 : 0);
    if (data == keyword + 6 || length < 0 || data + length > object.end)
        part.unrecognised();
    // What may follow the data: an end of line, "endstream", "endobj".
    const qint64 tailSize = object.end - data - length;
    QByteArray tail = part.peek(data + length, std::min<qint64>(tailSize, 40)).trimmed();
    if (tailSize > 40 || !tail.startsWith("endstream") || !tail.endsWith("endobj") ||
        !tail.mid(9, tail.size() - 15).trimmed().isEmpty())
        part.unrecognised();
    out.write("stream\n");
    copyBytes(out, part, data, length);
    out.write("\nendstream\nendobj\n");
}

// Copies the objects of `part` in file order under their new numbers.
void copyObjects(JoinedFile& out, PdfPartFile& part, const Renumbering& map) {
    std::vector<char> isPage(part.size(), 0);
    for (int page : part.pages())
        isPage[page] = 1;
    for (const PdfPartFile::Object& object : part.objects()) {
        if (map[object.number] == 0 || object.number == part.pageRoot())
            continue;
        const qint64 size = object.end - object.offset;
        QByteArrayView bytes = part.read(object.offset, std::min(size, ScanStep));
        QByteArrayView body = part.body(bytes, object.number);
        auto scan = PdfObjectScan::scan(body);
        if ((!scan || scan->stop == PdfObjectScan::Stop::End) && bytes.size() < size) {
            bytes = part.read(object.offset, size);
            body = part.body(bytes, object.number);
            scan = PdfObjectScan::scan(body);
        }
        if (!scan || scan->stop == PdfObjectScan::Stop::End)
            part.unrecognised();
        if (isPage[object.number] &&
            (scan->value("/Type") != "/Page" ||
             PdfObjectScan::reference(scan->value("/Parent")) != part.pageRoot()))
            part.unrecognised();
        out.beginObject(map[object.number]);
        writeRenumbered(out, body.first(scan->end), scan->refs, map, part);
        if (scan->stop == PdfObjectScan::Stop::EndObj) {
            out.write("endobj\n");
            continue;
        }
        const qint64 keyword = object.offset + (body.data() - bytes.data()) + scan->end;
        const qint64 length = part.streamLength(scan->value("/Length"));
        copyStream(out, part, object, keyword, length);
    }
}

// The parts are read one after the other, each closed before the next is
// opened, so the memory a join takes grows with the largest part only: the
// catalog and the page root take the first numbers, every other object of
// every part keeps its place under the next free number; the later parts'
// catalogs, page roots and /Info give way.
void join(JoinedFile& out, const QStringList& paths) {
    constexpr int Catalog = 1;
    constexpr int PageRoot = 2;
    int next = PageRoot + 1;
    std::vector<int> pages;
    QByteArray header;
    std::vector<PdfPartFile::Entry> catalogEntries, pageRootEntries;
    int info = 0;
    QByteArray id;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        PdfPartFile part(paths[i]);
        if (i == 0)
            header = part.header();
        else if (part.header().first(8) > header.first(8))
            part.unrecognised(); // newer than the header already written
        Renumbering map(size_t(part.size()), 0);
        for (const PdfPartFile::Object& o : part.objects())
            if (o.number != part.catalog() && o.number != part.pageRoot() &&
                (i == 0 || o.number != part.info()))
                map[size_t(o.number)] = next++;
        map[size_t(part.pageRoot())] = PageRoot;
        if (i == 0) {
            out.write(header);
            // The first part's catalog and page root entries are written last,
            // renumbered now while its numbering is at hand.
            catalogEntries = renumberedEntries(part.catalogEntries(), map, part);
            pageRootEntries = renumberedEntries(part.pageRootEntries(), map, part);
            info = part.info() ? map[size_t(part.info())] : 0;
            id = part.id();
        }
        copyObjects(out, part, map);
        for (int page : part.pages())
            pages.push_back(map[size_t(page)]);
    }

    out.beginObject(Catalog);
    out.write("\n<<\n/Type /Catalog\n/Pages ");
    out.writeNumber(PageRoot);
    out.write(" 0 R\n");
    writeEntries(out, catalogEntries);
    out.write(">>\nendobj\n");

    out.beginObject(PageRoot);
    out.write("\n<<\n/Type /Pages\n/Kids \n[\n");
    for (int page : pages) {
        out.writeNumber(page);
        out.write(" 0 R\n");
    }
    out.write("]\n/Count ");
    out.writeNumber(qint64(pages.size()));
    out.write("\n");
    writeEntries(out, pageRootEntries);
    out.write(">>\nendobj\n");

    out.finish(next, Catalog, info, id);
}

} // namespace

void PdfMerge::merge(const QStringList& parts, const QString& target) {
    if (parts.isEmpty())
        throw std::invalid_argument("PdfMerge::merge: no parts");
    if (parts.size() == 1) {
        PdfPartFile part(parts.front());
        JoinedFile out(target);
        copyBytes(out, part, 0, part.fileSize());
        out.commit();
        return;
    }
    JoinedFile out(target);
    join(out, parts);
    out.commit();
}
