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
};

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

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
} // namespace

class BiffScanner {
public:
    explicit BiffScanner(QByteArray stream) : m_data(std::move(stream)) {}

    bool readGlobals(const QString& sheet, int index, quint32& sheetOffset) {
        qsizetype at = 0;
        std::vector<std::pair<QString, quint32>> sheets;
        while (next(at)) {
            const char* p = m_data.constData() + m_body;
            const char* end = p + m_length;
            if (m_type == Bof && m_length >= 2 && u16(p) != 0x0600)
                return false; // Excel 95 and older keep their strings differently
            if (m_type == Eof)
                break;
            if (m_type == DateMode && m_length >= 2)
                m_date1904 = u16(p) == 1;
            else if (m_type == Format && m_length >= 5)
                m_formats.insert(u16(p),
                                 ExcelNumberFormat::classify(biffString(p + 4, end, u16(p + 2))));
            else if (m_type == ExtendedFormat && m_length >= 4)
                m_xfFormats.push_back(u16(p + 2));
            else if (m_type == BoundSheet && m_length >= 8 && quint8(p[5]) == 0)
                sheets.emplace_back(biffString(p + 7, end, quint8(p[6])), u32(p));
        }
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

    void readSheet(quint32 offset, BiffCells& cells) {
        qsizetype at = offset;
        quint64 pendingString = 0;
        bool waitingString = false;
        while (next(at)) {
            const char* p = m_data.constData() + m_body;
            const char* end = p + m_length;
            if (m_type == Eof)
                break;
            if (m_type == Number && m_length >= 14) {
                double d;
                std::memcpy(&d, p + 6, sizeof d);
                cells.m_cells.insert(BiffCells::key(u16(p), u16(p + 2)), number(d, u16(p + 4)));
            } else if (m_type == Rk && m_length >= 10) {
                cells.m_cells.insert(BiffCells::key(u16(p), u16(p + 2)),
                                     number(rkValue(u32(p + 6)), u16(p + 4)));
            } else if (m_type == MulRk && m_length >= 6) {
                const int row = u16(p);
                int column = u16(p + 2);
                for (const char* q = p + 4; q + 6 <= end - 2; q += 6, ++column)
                    cells.m_cells.insert(BiffCells::key(row, column),
                                         number(rkValue(u32(q + 2)), u16(q)));
            } else if (m_type == Formula && m_length >= 14) {
                const quint64 key = BiffCells::key(u16(p), u16(p + 2));
                const char* result = p + 6;
                waitingString = false;
                if (u16(result + 6) != 0xFFFF) {
                    double d;
                    std::memcpy(&d, result, sizeof d);
                    cells.m_cells.insert(key, number(d, u16(p + 4)));
                } else if (result[0] == 0) {
                    waitingString = true; // the text follows in a STRING record
                    pendingString = key;
                } else if (result[0] == 1) {
                    cells.m_cells.insert(key, result[2] != 0);
                }
            } else if (m_type == String && waitingString && m_length >= 3) {
                cells.m_cells.insert(pendingString, biffString(p + 2, end, u16(p)));
                waitingString = false;
            }
        }
    }

private:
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

    QVariant number(double d, quint16 xf) const {
        const quint16 format = xf < m_xfFormats.size() ? m_xfFormats[xf] : 0;
        const auto kind = m_formats.contains(format) ? m_formats.value(format)
                                                     : ExcelNumberFormat::builtIn(format);
        return ExcelNumberFormat::value(d, kind, m_date1904);
    }

    QByteArray m_data;
    quint16 m_type = 0;
    quint16 m_length = 0;
    qsizetype m_body = 0;
    bool m_date1904 = false;
    QHash<quint16, ExcelNumberFormat::Kind> m_formats;
    std::vector<quint16> m_xfFormats;
};

BiffCells BiffCells::read(const QString& path, const QString& sheet, int index) {
    BiffCells cells;
    BiffScanner scanner(CompoundFile::stream(path, QStringLiteral("Workbook")));
    quint32 offset = 0;
    if (scanner.readGlobals(sheet, index, offset))
        scanner.readSheet(offset, cells);
    return cells;
}
