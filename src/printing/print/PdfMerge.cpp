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

// `bytes` with every reference of `refs` renumbered.
void writeRenumbered(JoinedFile& out, QByteArrayView bytes,
                     const QVarLengthArray<PdfObjectScan::Ref, 16>& refs, const Renumbering& map,
                     const PdfPartFile& part) {
    qsizetype at = 0;
    for (const PdfObjectScan::Ref& ref : refs) {
        const int number = size_t(ref.number) < map.size() ? map[ref.number] : 0;
        if (number == 0)
            part.unrecognised();
        out.write(bytes.sliced(at, ref.begin - at));
        out.writeNumber(number);
        out.write(" 0 R");
        at = ref.end;
    }
    out.write(bytes.sliced(at));
}

void writeEntries(JoinedFile& out, const std::vector<PdfPartFile::Entry>& entries,
                  const Renumbering& map, const PdfPartFile& part) {
    for (const PdfPartFile::Entry& e : entries) {
        const auto scan = PdfObjectScan::scan(e.value);
        if (!scan)
            part.unrecognised();
        out.write(e.key);
        out.write(" ");
        writeRenumbered(out, e.value, scan->refs, map, part);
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

void join(JoinedFile& out, std::vector<std::unique_ptr<PdfPartFile>>& parts) {
    // Every object of every part in turn keeps its place under a new number;
    // the catalogs, the page roots and the later parts' /Info give way to
    // one new catalog and page root.
    std::vector<Renumbering> maps(parts.size());
    int next = 1;
    for (size_t i = 0; i < parts.size(); ++i) {
        const PdfPartFile& part = *parts[i];
        maps[i].assign(part.size(), 0);
        for (const PdfPartFile::Object& o : part.objects())
            if (o.number != part.catalog() && o.number != part.pageRoot() &&
                (i == 0 || o.number != part.info()))
                maps[i][o.number] = next++;
    }
    const int catalog = next++;
    const int pageRoot = next++;
    for (size_t i = 0; i < parts.size(); ++i)
        maps[i][parts[i]->pageRoot()] = pageRoot;

    const PdfPartFile& first = *parts.front();
    const PdfPartFile* newest = &first;
    for (const auto& part : parts)
        if (part->header().first(8) > newest->header().first(8))
            newest = part.get();
    out.write(newest->header());
    qint64 pageCount = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        copyObjects(out, *parts[i], maps[i]);
        pageCount += qint64(parts[i]->pages().size());
    }

    out.beginObject(catalog);
    out.write("\n<<\n/Type /Catalog\n/Pages ");
    out.writeNumber(pageRoot);
    out.write(" 0 R\n");
    writeEntries(out, first.catalogEntries(), maps.front(), first);
    out.write(">>\nendobj\n");

    out.beginObject(pageRoot);
    out.write("\n<<\n/Type /Pages\n/Kids \n[\n");
    for (size_t i = 0; i < parts.size(); ++i)
        for (int page : parts[i]->pages()) {
            out.writeNumber(maps[i][page]);
            out.write(" 0 R\n");
        }
    out.write("]\n/Count ");
    out.writeNumber(pageCount);
    out.write("\n");
    writeEntries(out, first.pageRootEntries(), maps.front(), first);
    out.write(">>\nendobj\n");

    out.finish(next, catalog, first.info() ? maps.front()[first.info()] : 0, first.id());
}

} // namespace

void PdfMerge::merge(const QStringList& parts, const QString& target) {
    if (parts.isEmpty())
        throw std::invalid_argument("PdfMerge::merge: no parts");
    std::vector<std::unique_ptr<PdfPartFile>> files;
    files.reserve(parts.size());
    for (const QString& part : parts)
        files.push_back(std::make_unique<PdfPartFile>(part));
    JoinedFile out(target);
    if (files.size() == 1)
        copyBytes(out, *files.front(), 0, files.front()->fileSize());
    else
        join(out, files);
    out.commit();
}
