/*
 * Opens a PDF part and checks it against the layout the writer gives before anything is joined.
 * The constructor checks the version line, readTrailer finds the cross-reference offset,
 * readCrossReferences builds the object table and reads the trailer, and readCatalog and
 * readPageRoot follow /Root and /Pages, each step using what the one before set. Each object's
 * byte range is derived by sorting the objects by offset and running each to the next. read serves
 * bytes through one reusable window that follows the reads, while peek returns copies and leaves
 * the window in place; any departure from the layout throws through unrecognised or unreadable.
 */
#include "printing/print/PdfPartFile.h"

#include "core/AppError.h"
#include "printing/print/PdfObjectScan.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Big enough that a part is read in a few hundred steps, small enough to
// stay out of the way of a long print job's memory.
constexpr qint64 WindowSize = qint64(1) << 20;
// The end of a file holding "startxref", its offset and "%%EOF".
constexpr qint64 TailSize = 1024;
// Room for "%PDF-1.4" and the binary comment line; the writer uses 15 bytes.
constexpr qint64 MaxHeaderSize = 1024;
// One cross-reference entry: ten digits, space, five digits, space, n or f,
// and a two-byte end of line.
constexpr qsizetype XrefEntrySize = 20;

QByteArrayView skipSpace(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && PdfObjectScan::isSpace(text[i]))
        ++i;
    return text.sliced(i);
}

QByteArrayView trimmed(QByteArrayView text) {
    text = skipSpace(text);
    qsizetype n = text.size();
    while (n > 0 && PdfObjectScan::isSpace(text[n - 1]))
        --n;
    return text.first(n);
}

// The leading digits of `text` as a number; nothing when there are none.
std::optional<qint64> leadingNumber(QByteArrayView& text) {
    qsizetype n = 0;
    // At most 18 digits are taken, matching integer's limit; `text` is advanced past them, and
    // with no digits it is left as it was.
    while (n < text.size() && n < 18 && text[n] >= '0' && text[n] <= '9')
        ++n;
    const auto number = PdfObjectScan::integer(text.first(n));
    text = text.sliced(n);
    return number;
}

bool takeWord(QByteArrayView& text, QByteArrayView word) {
    if (!text.startsWith(word))
        return false;
    text = text.sliced(word.size());
    return true;
}

} // namespace

// The order matters: the file size bounds every later read, the trailer gives the table's offset,
// the table locates the catalog, and the catalog names the page root.
PdfPartFile::PdfPartFile(const QString& path) : m_path(path), m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        unreadable();
    m_fileSize = m_file.size();
    // peek clamps to the file size, so a file shorter than 8 bytes fails this check instead of a
    // read.
    if (!peek(0, 8).startsWith("%PDF-1."))
        unrecognised();
    readCrossReferences(readTrailer());
    readCatalog();
    readPageRoot();
}

void PdfPartFile::unreadable() const {
    throw AppError(QStringLiteral("无法读取PDF文件“%1”。").arg(QDir::toNativeSeparators(m_path)));
}

void PdfPartFile::unrecognised() const {
    throw AppError(QStringLiteral("PDF文件“%1”的格式无法识别，无法合并。")
                       .arg(QDir::toNativeSeparators(m_path)));
}

// The offset of the cross-reference table, from the file's last lines.
qint64 PdfPartFile::readTrailer() {
    // A file shorter than TailSize is read whole.
    const qint64 tailSize = std::min(m_fileSize, TailSize);
    const QByteArray tail = peek(m_fileSize - tailSize, tailSize);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        unrecognised();
    // Adding 9 steps over the word "startxref" itself.
    QByteArrayView rest = skipSpace(QByteArrayView(tail).sliced(at + 9));
    const auto offset = leadingNumber(rest);
    rest = skipSpace(rest);
    // The offset must lie strictly inside the file and be followed by "%%EOF" with nothing but
    // white space after it.
    if (!offset || *offset <= 0 || *offset >= m_fileSize || !takeWord(rest, "%%EOF") ||
        !skipSpace(rest).isEmpty())
        unrecognised();
    return *offset;
}

void PdfPartFile::readCrossReferences(qint64 xrefOffset) {
    // Everything from the table to the end of the file: table, trailer and tail; the window grows
    // to hold it when it is larger.
    const QByteArrayView table = read(xrefOffset, m_fileSize - xrefOffset);
    QByteArrayView rest = table;
    if (!takeWord(rest, "xref"))
        unrecognised();
    rest = skipSpace(rest);
    const auto first = leadingNumber(rest);
    rest = skipSpace(rest);
    const auto count = leadingNumber(rest);
    // Only one section starting at object 0 is accepted; the count must fit in an int because it
    // becomes m_size.
    if (first != 0 || !count || *count < 1 || *count > std::numeric_limits<int>::max())
        unrecognised();
    // The line ends in one end-of-line byte, then the entries begin.
    if (rest.startsWith("\r\n"))
        rest = rest.sliced(2);
    else if (rest.startsWith("\n") || rest.startsWith("\r"))
        rest = rest.sliced(1);
    else
        unrecognised();
    // Every entry must fit in the bytes read; e.g. a count of 5 needs 100 bytes after the
    // section's header line.
    if (rest.size() / XrefEntrySize < *count)
        unrecognised();
    m_size = int(*count);
    m_index.assign(m_size, -1);
    m_objects.reserve(m_size);
    for (int k = 0; k < m_size; ++k) {
        // Fixed positions: offset at 0 to 9, a space at 10, generation at 11 to 15, a space at 16,
        // the type at 17 and the end of line at 18 and 19, e.g. "0000000015 00000 n\r\n".
        QByteArrayView entry = rest.sliced(qsizetype(k) * XrefEntrySize, XrefEntrySize);
        const auto offset = PdfObjectScan::integer(entry.first(10));
        const bool used = entry[17] == 'n';
        const QByteArrayView lineEnd = entry.sliced(18);
        // Entry 0 must be free.
        if (!offset || entry[10] != ' ' || entry[16] != ' ' || (!used && entry[17] != 'f') ||
            (k == 0 && used) || (lineEnd != " \n" && lineEnd != " \r" && lineEnd != "\r\n"))
            unrecognised();
        if (used) {
            // A used object has generation 0 and starts no earlier than byte 8, after the version
            // line, and before the table.
            if (entry.sliced(11, 5) != "00000" || *offset < 8 || *offset >= xrefOffset)
                unrecognised();
            m_objects.push_back({*offset, 0, k});
        }
    }
    rest = skipSpace(rest.sliced(qsizetype(m_size) * XrefEntrySize));
    if (!takeWord(rest, "trailer"))
        unrecognised();
    // The trailer dictionary is taken up to the last "startxref".
    const qsizetype trailerEnd = rest.lastIndexOf("startxref");
    if (trailerEnd < 0)
        unrecognised();
    const auto trailer = PdfObjectScan::scan(rest.first(trailerEnd));
    // /Size must equal the table's count.
    if (!trailer || trailer->stop != PdfObjectScan::Stop::End ||
        PdfObjectScan::integer(trailer->value("/Size")) != m_size)
        unrecognised();
    // A missing or malformed /Root leaves 0, which object rejects when readCatalog asks for it.
    m_catalog = PdfObjectScan::reference(trailer->value("/Root")).value_or(0);
    const QByteArrayView info = trailer->value("/Info");
    // No /Info gives 0; one that is there but not a plain reference gives -1, rejected below.
    m_info = info.isEmpty() ? 0 : PdfObjectScan::reference(info).value_or(-1);
    m_id = trailer->value("/ID").toByteArray();

    // Once sorted, each object runs to the next offset and the last to the table; e.g. offsets 15,
    // 200 and 90 sort to 15, 90 and 200 and, with the table at 500, end at 90, 200 and 500.
    std::sort(m_objects.begin(), m_objects.end(),
              [](const Object& a, const Object& b) { return a.offset < b.offset; });
    for (size_t i = 0; i < m_objects.size(); ++i) {
        Object& o = m_objects[i];
        o.end = i + 1 < m_objects.size() ? m_objects[i + 1].offset : xrefOffset;
        // Two objects at the same offset give an empty range and fail.
        if (o.end <= o.offset)
            unrecognised();
        m_index[o.number] = int(i);
    }
    // The first object's offset is the length of the header, which may be at most MaxHeaderSize.
    if (m_objects.empty() || m_objects.front().offset > MaxHeaderSize || m_info < 0)
        unrecognised();
    m_header = peek(0, m_objects.front().offset);
}

void PdfPartFile::readCatalog() {
    // The catalog's body must end at endobj, not at a stream; every entry but /Type and /Pages is
    // kept as written for the joined catalog.
    const QByteArray bytes = objectBytes(m_catalog);
    const auto scan = PdfObjectScan::scan(body(bytes, m_catalog));
    if (!scan || scan->stop != PdfObjectScan::Stop::EndObj || scan->value("/Type") != "/Catalog")
        unrecognised();
    // 0 when /Pages is not a plain reference; readPageRoot then fails in object.
    m_pageRoot = PdfObjectScan::reference(scan->value("/Pages")).value_or(0);
    for (const PdfObjectScan::Entry& e : scan->entries)
        if (e.key != "/Type" && e.key != "/Pages")
            m_catalogEntries.push_back({e.key.toByteArray(), e.value.toByteArray()});
}

void PdfPartFile::readPageRoot() {
    const QByteArray bytes = objectBytes(m_pageRoot);
    const auto scan = PdfObjectScan::scan(body(bytes, m_pageRoot));
    if (!scan || scan->stop != PdfObjectScan::Stop::EndObj || scan->value("/Type") != "/Pages")
        unrecognised();
    // A deeper tree, or attributes the pages inherit, would not survive
    // moving the pages under another root.
    for (const char* key : {"/Parent", "/Resources", "/MediaBox", "/CropBox", "/Rotate"})
        if (!scan->value(key).isEmpty())
            unrecognised();
    const QByteArrayView kidsValue = scan->value("/Kids");
    // Scanning the /Kids value alone collects its references in order.
    const auto kids = PdfObjectScan::scan(kidsValue);
    // /Count must equal the number of kids, so a deeper tree, whose count includes grandchildren,
    // fails.
    if (!kids || !kidsValue.startsWith('[') ||
        PdfObjectScan::integer(scan->value("/Count")) != kids->refs.size())
        unrecognised();
    m_pages.reserve(kids->refs.size());
    for (const PdfObjectScan::Ref& kid : kids->refs) {
        // Throws when a kid is not a used object of the table.
        object(kid.number);
        m_pages.push_back(kid.number);
    }
    for (const PdfObjectScan::Entry& e : scan->entries)
        if (e.key != "/Type" && e.key != "/Kids" && e.key != "/Count")
            m_pageRootEntries.push_back({e.key.toByteArray(), e.value.toByteArray()});
}

const PdfPartFile::Object& PdfPartFile::object(int number) const {
    // Object 0, a number at or beyond /Size, or a free number throws instead of indexing past the
    // vectors.
    if (number <= 0 || number >= m_size || m_index[number] < 0)
        unrecognised();
    return m_objects[m_index[number]];
}

QByteArrayView PdfPartFile::read(qint64 pos, qint64 n) {
    // Served from the window when [pos, pos + n) lies inside it.
    if (pos >= m_windowPos && pos + n <= m_windowPos + m_window.size())
        return QByteArrayView(m_window).sliced(pos - m_windowPos, n);
    // Otherwise the window is reloaded at pos with at least WindowSize bytes, fewer near the end
    // of the file, so small forward steps mostly hit it; a negative pos or a range past the end
    // fails.
    const qint64 size = std::min(std::max(n, WindowSize), m_fileSize - pos);
    if (pos < 0 || size < n)
        unrecognised();
    m_window.resize(size);
    m_windowPos = pos;
    if (!m_file.seek(pos) || m_file.read(m_window.data(), size) != size) {
        // Emptied after a failed read, so no later call finds stale bytes in it.
        m_window.resize(0);
        unreadable();
    }
    return QByteArrayView(m_window).first(n);
}

QByteArray PdfPartFile::peek(qint64 pos, qint64 n) {
    // n is clamped to what remains of the file, so a look past the end returns fewer bytes rather
    // than failing.
    n = std::clamp<qint64>(m_fileSize - pos, 0, n);
    if (pos >= m_windowPos && pos + n <= m_windowPos + m_window.size())
        return m_window.sliced(pos - m_windowPos, n);
    // Read straight from the file; the window is not replaced.
    QByteArray bytes(n, Qt::Uninitialized);
    if (!m_file.seek(pos) || m_file.read(bytes.data(), n) != n)
        unreadable();
    return bytes;
}

QByteArray PdfPartFile::objectBytes(int number) {
    const Object& o = object(number);
    return peek(o.offset, o.end - o.offset);
}

QByteArrayView PdfPartFile::body(QByteArrayView object, int number) const {
    QByteArrayView rest = object;
    // The body follows the object's own "n 0 obj"; e.g. "7 0 obj\n<<" for number 7 gives "\n<<".
    const auto written = leadingNumber(rest);
    rest = skipSpace(rest);
    if (written != number || !takeWord(rest, "0"))
        unrecognised();
    rest = skipSpace(rest);
    if (!takeWord(rest, "obj"))
        unrecognised();
    return rest;
}

qint64 PdfPartFile::streamLength(QByteArrayView lengthValue) {
    // A direct number is taken as it stands; otherwise /Length must be a lone reference, and that
    // object's text before endobj must be one number, e.g. "9 0 obj\n1234\nendobj" gives 1234.
    if (const auto direct = PdfObjectScan::integer(lengthValue))
        return *direct;
    const auto number = PdfObjectScan::reference(lengthValue);
    if (!number)
        unrecognised();
    const QByteArray bytes = objectBytes(*number);
    const QByteArrayView value = body(bytes, *number);
    const auto scan = PdfObjectScan::scan(value);
    if (!scan || scan->stop != PdfObjectScan::Stop::EndObj)
        unrecognised();
    const auto length = PdfObjectScan::integer(trimmed(value.first(scan->end)));
    if (!length)
        unrecognised();
    return *length;
}
