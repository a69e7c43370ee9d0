#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>
#include <optional>

// One pass over the text of a PDF object (or of a trailer, or of a single
// value) as our PDF writer produces it: where its indirect references
// ("12 0 R") stand, so they can be renumbered without touching anything
// else, and the entries of its outermost dictionary. Strings are skipped as
// wholes, so a title that reads "1 0 R" is never taken for a reference.
struct PdfObjectScan {
    // Why the scan ended.
    enum class Stop { End, Stream, EndObj };

    // A reference "number 0 R", at [begin, end) of the scanned bytes.
    struct Ref {
        qsizetype begin;
        qsizetype end;
        int number;
    };
    // An entry of the outermost dictionary: the key with its slash, the
    // value as written (a reference keeps its three tokens).
    struct Entry {
        QByteArrayView key;
        QByteArrayView value;
    };

    QVarLengthArray<Ref, 16> refs;
    QVarLengthArray<Entry, 12> entries;
    // Where the scan ended: at the keyword `stream` or `endobj`, or at the
    // end of the bytes.
    qsizetype end = 0;
    Stop stop = Stop::End;

    // Scans `bytes` up to the first `stream` or `endobj` outside any
    // dictionary or array. Nothing when the syntax is not what the writer
    // gives: an unterminated string, unbalanced brackets, a reference of
    // another generation, a dictionary whose keys and values do not pair up.
    static std::optional<PdfObjectScan> scan(QByteArrayView bytes);

    // The value of `key` in the outermost dictionary; empty when absent.
    QByteArrayView value(QByteArrayView key) const;

    // PDF's white-space bytes, NUL among them.
    static bool isSpace(char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
    }
    // A whole non-negative number as written ("635"), or nothing.
    static std::optional<qint64> integer(QByteArrayView text);
    // The object number of a reference "12 0 R", or nothing.
    static std::optional<int> reference(QByteArrayView text);
};
