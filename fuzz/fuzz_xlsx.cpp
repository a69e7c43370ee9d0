// libFuzzer harness for ".xlsx" workbooks. An input starting with "PK" is
// taken as the file itself. Any other input is a list of parts, each after a
// line "=== <part name>", that the harness packs into a zip (stored, not
// deflated): mutating a zip's bytes rarely gets past its checksums, so the
// XML the reader parses is reached this way.
#include "SheetChecks.h"

#include <QList>
#include <zip.h>

namespace {

struct Part {
    QByteArray name;
    QByteArray content;
};

QList<Part> partsOf(const QByteArray& text) {
    static const QByteArray mark("=== ");
    QList<Part> parts;
    qsizetype at = text.startsWith(mark) ? 0 : text.indexOf("\n" + mark);
    while (at >= 0) {
        const qsizetype nameFrom = at + (text[at] == '\n' ? 1 : 0) + mark.size();
        const qsizetype eol = text.indexOf('\n', nameFrom);
        const qsizetype next = eol < 0 ? -1 : text.indexOf("\n" + mark, eol);
        Part part;
        part.name = text.mid(nameFrom, (eol < 0 ? text.size() : eol) - nameFrom).trimmed();
        if (eol >= 0)
            part.content = text.mid(eol + 1, (next < 0 ? text.size() : next) - eol - 1);
        parts << part;
        at = next;
    }
    return parts;
}

// Writes the parts as a zip at `path`; false when libzip refuses them all.
bool writeZip(const QList<Part>& parts, const QString& path) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        abort();
    bool any = false;
    for (const Part& p : parts) {
        zip_source_t* source = zip_source_buffer(z, p.content.constData(), p.content.size(), 0);
        if (!source)
            continue;
        const zip_int64_t index =
            zip_file_add(z, p.name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        any = true;
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return any;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith("PK")) {
        ReadEverySheet(WriteFuzzInput(input, QStringLiteral("in.xlsx")));
        return 0;
    }
    const QString path = FuzzWorkDir().filePath(QStringLiteral("parts.xlsx"));
    QFile::remove(path);
    if (writeZip(partsOf(input), path))
        ReadEverySheet(path);
    return 0;
}
