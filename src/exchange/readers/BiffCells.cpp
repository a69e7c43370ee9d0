/*
 * Parses the BIFF8 record stream of an Excel workbook's "Workbook" stream into typed cell values
 * for one sheet. BiffScanner::readGlobals walks the records up to the first EOF and collects the
 * date mode, the number formats, the extended-format table, the sheet list and the shared strings.
 * readSheet then starts at the chosen sheet's offset, depends on those tables, and inserts each
 * cell into BiffCells, sending numbers through their XF to ExcelNumberFormat::cell. Each public
 * entry point builds a fresh scanner and reads the whole stream again.
 */
#include "exchange/readers/BiffCells.h"

#include "exchange/readers/CompoundFile.h"
#include "exchange/readers/ExcelNumberFormat.h"

#include <QHash>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace {
enum Record : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    BoundSheet = 0x0085,
    DateMode = 0x0022,
    Format = 0x041E,
    ExtendedFormat = 0x00E0,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    Formula = 0x0006,
    String = 0x0207,
    SharedStrings = 0x00FC,
    Continue = 0x003C,
    LabelSst = 0x00FD,
    Label = 0x0204,
    BoolErr = 0x0205,
    FilePass = 0x002F,
};

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// With bit 1 set, the upper 30 bits are a signed integer; otherwise they are the top 30 bits of a
// double whose low 34 bits are zero, and bit 0 then divides by 100. Example: 403 has both bits
// set, 403 >> 2 = 100, and 100 / 100 gives 1.0.
double rkValue(quint32 rk) {
    double d = 0;
    if (rk & 2) {
        d = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 1) ? d / 100 : d;
}

// A BIFF8 unicode string: `count` characters after a flags byte, either one
// byte each (the low half of UTF-16) or two.
QString biffString(const char* p, const char* end, int count) {
    // The optional rich-text and phonetic fields lie between the flags and the characters. The
    // count is cut to the bytes left before `end`, so a short record gives a shorter string or an
    // empty one.
    if (p >= end)
        return {};
    const quint8 flags = quint8(*p++);
    if (flags & 0x08)
        p += 2; // rich-text run count
    if (flags & 0x04)
        p += 4; // phonetic block size
    if (flags & 0x01) {
        count = int(qMin<qsizetype>(count, (end - p) / 2));
        return count > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(p), count)
                         : QString();
    }
    count = int(qMin<qsizetype>(count, end - p));
    return count > 0 ? QString::fromLatin1(p, count) : QString();
}
// The shared strings of a workbook. A string may run on from the SST
// record into its CONTINUE records; where its characters cross into the next
// record, that record starts with a new flags byte.
class SharedStringReader {
public:
    explicit SharedStringReader(std::vector<QByteArray> parts) : m_parts(std::move(parts)) {}

    // Skips the total count, reads the unique count, then decodes each string as count, flags,
    // optional run count and phonetic size, characters, and skipped run and phonetic bytes. A read
    // that runs out of bytes ends the list early, so it can hold fewer strings than the count.
    QStringList read() {
        QStringList strings;
        if (!skip(4))
            return strings; // total count
        quint32 unique = 0;
        if (!number(4, unique))
            return strings;
        for (quint32 i = 0; i < unique; ++i) {
            quint32 count = 0, flags = 0, runs = 0, phonetic = 0;
            if (!number(2, count) || !number(1, flags))
                break;
            if ((flags & 0x08) && !number(2, runs))
                break;
            if ((flags & 0x04) && !number(4, phonetic))
                break;
            QString text;
            if (!characters(int(count), flags & 0x01, text))
                break;
            strings << text;
            if (!skip(qsizetype(runs) * 4 + phonetic))
                break;
        }
        return strings;
    }

private:
    bool atPartEnd() {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        return m_part >= m_parts.size();
    }
    bool number(int bytes, quint32& value) {
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            if (atPartEnd())
                return false;
            value |= quint32(quint8(m_parts[m_part].at(m_at++))) << (8 * i);
        }
        return true;
    }
    bool skip(qsizetype bytes) {
        quint32 ignored;
        for (qsizetype i = 0; i < bytes; ++i) {
            if (!number(1, ignored))
                return false;
        }
        return true;
    }
    // A record boundary between characters brings a new flags byte whose bit 0 sets the width for
    // the rest. Example: a 5-character string with 3 characters left in the SST body reads those
    // 3, takes a flags byte from the CONTINUE and reads 2 more.
    bool characters(int count, bool wide, QString& text) {
        while (count > 0) {
            if (m_at >= m_parts[m_part].size()) {
                // The characters go on in the next record, behind new flags.
                quint32 flags = 0;
                if (atPartEnd() || !number(1, flags))
                    return false;
                wide = flags & 0x01;
            }
            quint32 unit = 0;
            if (!number(wide ? 2 : 1, unit))
                return false;
            text += QChar(char16_t(unit));
            --count;
        }
        return true;
    }

    std::vector<QByteArray> m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};
} // namespace

class BiffScanner {
public:
    explicit BiffScanner(QByteArray stream) : m_data(std::move(stream)) {}

    // The sheet is matched by exact name first and otherwise by `index` when it is in range
    // (readWithText passes -1, so only the name counts). Returns false on a BOF whose version is
    // not 0x0600, on FILEPASS, or when nothing matches. The sheet and hidden lists stay filled up
    // to the point reached.
    bool readGlobals(const QString& sheet, int index, quint32& sheetOffset) {
        qsizetype at = 0;
        const std::vector<std::pair<QString, quint32>>& sheets = m_sheets;
        std::vector<QByteArray> sst;
        while (next(at)) {
            const char* p = m_data.constData() + m_body;
            const char* end = p + m_length;
            if (m_type == Bof && m_length >= 2 && u16(p) != 0x0600)
                return false; // Excel 95 and older keep their strings differently
            if (m_type == Eof)
                break;
            if (m_type == FilePass)
                return false;
            // A CONTINUE joins the SST only while the last non-CONTINUE record was the SST.
            // m_previous is set after this test and never by a CONTINUE, so a run of several
            // CONTINUEs all attach.
            if (m_type == SharedStrings)
                sst = {QByteArray(p, m_length)};
            else if (m_type == Continue && !sst.empty() && m_previous == SharedStrings)
                sst.emplace_back(p, m_length);
            if (m_type != Continue)
                m_previous = m_type;
            // An XF's position in m_xfFormats is the index that cells name. BOUNDSHEET gives the
            // sheet's BOF offset, its visibility and a name with a one-byte length, and only
            // entries whose sixth byte is zero are listed.
            if (m_type == DateMode && m_length >= 2)
                m_date1904 = u16(p) == 1;
            else if (m_type == Format && m_length >= 5)
                m_formats.insert(u16(p),
                                 ExcelNumberFormat::format(biffString(p + 4, end, u16(p + 2))));
            else if (m_type == ExtendedFormat && m_length >= 4)
                m_xfFormats.push_back(u16(p + 2));
            else if (m_type == BoundSheet && m_length >= 8 && quint8(p[5]) == 0)
                addSheet(biffString(p + 7, end, quint8(p[6])), u32(p), quint8(p[4]) & 0x03);
        }
        if (!sst.empty())
            m_strings = SharedStringReader(std::move(sst)).read();
        for (const auto& [name, offset] : sheets) {
            if (name == sheet) {
                sheetOffset = offset;
                return true;
            }
        }
        if (index < 0 || index >= int(sheets.size()))
            return false;
        sheetOffset = sheets[size_t(index)].second;
        return true;
    }

    // Runs from the sheet's BOF to the next EOF, and a later record for the same cell overwrites
    // an earlier one. A FORMULA with a text result waits for the following STRING record, and any
    // other FORMULA clears that wait.
    void readSheet(quint32 offset, BiffCells& cells) {
        qsizetype at = offset;
        int pendingRow = 0, pendingColumn = 0;
        bool waitingString = false;
        while (next(at)) {
            const char* p = m_data.constData() + m_body;
            const char* end = p + m_length;
            if (m_type == Eof)
                break;
            if (m_type == Number && m_length >= 14) {
                double d;
                std::memcpy(&d, p + 6, sizeof d);
                cells.insert(u16(p), u16(p + 2), number(d, u16(p + 4)));
            } else if (m_type == Rk && m_length >= 10) {
                cells.insert(u16(p), u16(p + 2), number(rkValue(u32(p + 6)), u16(p + 4)));
            } else if (m_type == MulRk && m_length >= 6) {
                // One 6-byte XF-and-RK pair per column from the first column, and the final 2
                // bytes (the last column) are left out of the loop. Example: an 18-byte record
                // holds (18 - 6) / 6 = 2 pairs.
                const int row = u16(p);
                int column = u16(p + 2);
                for (const char* q = p + 4; q + 6 <= end - 2; q += 6, ++column)
                    cells.insert(row, column, number(rkValue(u32(q + 2)), u16(q)));
            } else if (m_type == Formula && m_length >= 14) {
                const int row = u16(p), column = u16(p + 2);
                const char* result = p + 6;
                waitingString = false;
                // The cached result is a double unless its last two bytes are 0xFFFF. In that case
                // byte 0 tells text (0) from a truth value (1, kept in byte 2), and any other
                // result is left out.
                if (u16(result + 6) != 0xFFFF) {
                    double d;
                    std::memcpy(&d, result, sizeof d);
                    cells.insert(row, column, number(d, u16(p + 4)));
                } else if (result[0] == 0) {
                    waitingString = true; // the text follows in a STRING record
                    pendingRow = row;
                    pendingColumn = column;
                } else if (result[0] == 1) {
                    cells.insert(row, column, result[2] != 0);
                }
            } else if (m_type == LabelSst && m_length >= 10) {
                const quint32 i = u32(p + 6);
                if (i < quint32(m_strings.size()))
                    cells.insert(u16(p), u16(p + 2), m_strings.at(i));
            } else if (m_type == Label && m_length >= 9) {
                cells.insert(u16(p), u16(p + 2), biffString(p + 8, end, u16(p + 6)));
            } else if (m_type == BoolErr && m_length >= 8 && p[7] == 0) {
                cells.insert(u16(p), u16(p + 2), p[6] != 0);
            } else if (m_type == String && waitingString && m_length >= 3) {
                cells.insert(pendingRow, pendingColumn, biffString(p + 2, end, u16(p)));
                waitingString = false;
            }
        }
    }

    const std::vector<std::pair<QString, quint32>>& sheets() const { return m_sheets; }
    const QStringList& hidden() const { return m_hidden; }

private:
    // Returns false when the header or the body would run past the stream, which ends every record
    // loop.
    bool next(qsizetype& at) {
        if (at + 4 > m_data.size())
            return false;
        m_type = u16(m_data.constData() + at);
        m_length = u16(m_data.constData() + at + 2);
        m_body = at + 4;
        if (m_body + m_length > m_data.size())
            return false;
        at = m_body + m_length;
        return true;
    }

    // An unknown XF maps to format 0, and a workbook FORMAT record overrides the built-in format
    // with the same number.
    QVariant number(double d, quint16 xf) const {
        const quint16 format = xf < m_xfFormats.size() ? m_xfFormats[xf] : 0;
        return ExcelNumberFormat::cell(d,
                                       m_formats.contains(format)
                                           ? m_formats.value(format)
                                           : ExcelNumberFormat::builtInFormat(format),
                                       m_date1904);
    }

    void addSheet(const QString& name, quint32 offset, int visibility) {
        m_sheets.emplace_back(name, offset);
        if (visibility != 0) // hidden, or hidden so that only a macro shows it
            m_hidden << name;
    }

    std::vector<std::pair<QString, quint32>> m_sheets;
    QStringList m_hidden;
    QStringList m_strings;
    quint16 m_previous = 0;
    QByteArray m_data;
    quint16 m_type = 0;
    quint16 m_length = 0;
    qsizetype m_body = 0;
    bool m_date1904 = false;
    QHash<quint16, ExcelNumberFormat::Format> m_formats;
    std::vector<quint16> m_xfFormats;
};

// rowCount is one past the highest row inserted, even when earlier rows hold nothing.
void BiffCells::insert(int row, int column, const QVariant& value) {
    m_cells.insert(key(row, column), value);
    m_rows = qMax(m_rows, row + 1);
    m_columns = qMax(m_columns, column + 1);
}

// Any failure, including an empty or unreadable stream, gives no names. Index 0 makes the call
// succeed whenever at least one sheet is listed.
QStringList BiffCells::sheetNames(const QString& path) {
    BiffScanner scanner(CompoundFile::stream(path, QStringLiteral("Workbook")));
    quint32 offset = 0;
    QStringList names;
    if (scanner.readGlobals(QString(), 0, offset)) {
        for (const auto& sheet : scanner.sheets())
            names << sheet.first;
    }
    return names;
}

// The result is not checked, so hidden names gathered before a failure are still returned.
QStringList BiffCells::hiddenSheets(const QString& path) {
    BiffScanner scanner(CompoundFile::stream(path, QStringLiteral("Workbook")));
    quint32 offset = 0;
    scanner.readGlobals(QString(), 0, offset);
    return scanner.hidden();
}

BiffCells BiffCells::readWithText(const QString& path, const QString& sheet) {
    BiffCells cells;
    BiffScanner scanner(CompoundFile::stream(path, QStringLiteral("Workbook")));
    quint32 offset = 0;
    if (scanner.readGlobals(sheet, -1, offset))
        scanner.readSheet(offset, cells);
    return cells;
}

BiffCells BiffCells::read(const QString& path, const QString& sheet, int index) {
    BiffCells cells;
    BiffScanner scanner(CompoundFile::stream(path, QStringLiteral("Workbook")));
    quint32 offset = 0;
    if (scanner.readGlobals(sheet, index, offset))
        scanner.readSheet(offset, cells);
    return cells;
}
