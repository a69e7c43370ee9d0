#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

// A PDF file written by our PDF writer, opened for joining with others:
// its cross-reference table, trailer, catalog and page root are read at
// once; the objects are then read in file order through a window of the
// file, so a part of any size costs a few megabytes of memory.
//
// What the writer gives and this relies on: one classic cross-reference
// table of one section from object 0, every object of generation 0 at its
// listed offset, a trailer with /Size, /Root and /Info, a catalog naming a
// single page root whose /Kids lists every page and whose pages name it as
// /Parent, and no attributes the pages inherit from that root.
//
// Throws AppError naming the file, "无法读取PDF文件“%1”。" when it cannot be
// read and "PDF文件“%1”的格式无法识别，无法合并。" when it is not in that form.
class PdfPartFile {
public:
    // An object of the file: its number and the bytes from its "n 0 obj"
    // up to the next object (or the cross-reference table).
    struct Object {
        qint64 offset;
        qint64 end;
        int number;
    };
    // A dictionary entry kept for the joined file, its value as written.
    struct Entry {
        QByteArray key;
        QByteArray value;
    };

    explicit PdfPartFile(const QString& path);

    // The header: "%PDF-1.4" and the binary comment line after it.
    const QByteArray& header() const { return m_header; }
    qint64 fileSize() const { return m_fileSize; }
    // /Size: one more than the highest object number.
    int size() const { return m_size; }
    // Objects in file order, the catalog and page root among them.
    const std::vector<Object>& objects() const { return m_objects; }
    int catalog() const { return m_catalog; }
    int pageRoot() const { return m_pageRoot; }
    // 0 when the trailer names no /Info.
    int info() const { return m_info; }
    // The trailer's /ID as written; empty when it has none.
    const QByteArray& id() const { return m_id; }
    // The pages in order.
    const std::vector<int>& pages() const { return m_pages; }
    // Entries of the catalog and of the page root other than /Type, /Pages,
    // /Kids and /Count (for example /Metadata, /ProcSet).
    const std::vector<Entry>& catalogEntries() const { return m_catalogEntries; }
    const std::vector<Entry>& pageRootEntries() const { return m_pageRootEntries; }

    // The bytes [pos, pos + n) of the file, valid until the next call.
    // Reading forward in steps is what it is quick at.
    QByteArrayView read(qint64 pos, qint64 n);
    // The same, as a copy, without moving the window (a look ahead).
    QByteArray peek(qint64 pos, qint64 n);
    // The whole object, a copy.
    QByteArray objectBytes(int number);

    // The body of object `number` given its bytes: what follows "n 0 obj".
    // Throws the format error when they do not start so.
    QByteArrayView body(QByteArrayView object, int number) const;
    // The value of a stream's /Length, direct or through its object.
    qint64 streamLength(QByteArrayView lengthValue);

    [[noreturn]] void unreadable() const;
    [[noreturn]] void unrecognised() const;

private:
    qint64 readTrailer();
    void readCrossReferences(qint64 xrefOffset);
    void readCatalog();
    void readPageRoot();
    const Object& object(int number) const;

    QString m_path;
    QFile m_file;
    qint64 m_fileSize = 0;
    QByteArray m_header;
    int m_size = 0;
    int m_catalog = 0;
    int m_pageRoot = 0;
    int m_info = 0;
    QByteArray m_id;
    std::vector<Object> m_objects;
    // Index into m_objects by object number; -1 for a free number.
    std::vector<int> m_index;
    std::vector<int> m_pages;
    std::vector<Entry> m_catalogEntries;
    std::vector<Entry> m_pageRootEntries;
    QByteArray m_window;
    qint64 m_windowPos = 0;
};
