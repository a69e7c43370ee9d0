/*
 * Reads a whole compound-document file into memory and takes one stream out of it by name.
 * Container::load checks the header, gathers the FAT through the header and the DIFAT chain, and
 * reads the directory and the mini FAT. stream() scans the 128-byte directory entries and follows
 * the FAT, or for streams below the mini cutoff the mini FAT inside the mini stream. Every chain
 * walk keeps a seen list, so a loop ends the walk.
 */
#include "exchange/readers/CompoundFile.h"

#include <QFile>
#include <QtEndian>
#include <vector>

namespace {
constexpr quint32 EndOfChain = 0xFFFFFFFE;

// A read past the data gives EndOfChain or 0, so a truncated table ends a chain.
quint32 u32(const QByteArray& data, qsizetype at) {
    return at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.constData() + at) : EndOfChain;
}

quint16 u16(const QByteArray& data, qsizetype at) {
    return at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.constData() + at) : 0;
}

class Container {
public:
    explicit Container(QByteArray file) : m_file(std::move(file)) {}

    bool load() {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray(signature, 8)))
            return false;
        const int shift = u16(m_file, 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sector = 1 << shift;
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
        // A sector chain can name no more sectors than the file holds; one
        // that comes back to a sector it passed is damaged, not endless.
        const qsizetype sectors = m_file.size() / m_sector;
        std::vector<bool> seen(size_t(sectors), false);
        // Sector n starts at (n + 1) * m_sector, because the first block is the header; with
        // 512-byte sectors, sector 0 is at 512. Each DIFAT sector adds m_sector / 4 - 1 FAT sector
        // numbers and ends with the next DIFAT sector. The + 1 test rejects a sector that would
        // not lie in the file.
        quint32 difat = u32(m_file, 0x44);
        while (difat < EndOfChain) {
            if (qsizetype(difat) + 1 >= sectors || seen[difat])
                return false;
            seen[difat] = true;
            const qsizetype at = offset(difat);
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector; ++i)
                fatSectors.push_back(u32(m_file, at + 4 * i));
            difat = u32(m_file, at + 4 * perSector);
        }
        // Values from EndOfChain - 3 upward are markers, not sectors, and are skipped. A FAT
        // sector that runs past the file fails the load.
        for (quint32 s : fatSectors) {
            if (s >= EndOfChain - 3)
                continue;
            const qsizetype at = offset(s);
            if (at + m_sector > m_file.size())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(m_file, at + 4 * i));
        }
        // No size is known here, so -1 reads each chain to its end; a 3-sector directory in
        // 512-byte sectors gives 1536 bytes, that is 12 entries.
        m_directory = chain(m_fat, u32(m_file, 0x30), -1);
        m_miniFat.clear();
        const QByteArray miniFat = chain(m_fat, u32(m_file, 0x3C), -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(u32(miniFat, i));
        m_miniCutoff = u32(m_file, 0x38);
        return !m_directory.isEmpty();
    }

    // The name length at 0x40 counts bytes including the ending zero, so "Workbook" has 18 / 2 - 1
    // = 8 characters. A type-5 entry supplies the mini stream, so a small stream is readable only
    // after that entry. Only type-2 entries are compared by name, ignoring case.
    QByteArray stream(const QString& name) const {
        QByteArray miniStream;
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int nameBytes = qMin<int>(u16(m_directory, at + 0x40), 64);
            const QString entry =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(m_directory.constData() + at),
                                   qMax(0, nameBytes / 2 - 1));
            const int type = quint8(m_directory.at(at + 0x42));
            const quint32 start = u32(m_directory, at + 0x74);
            const quint32 size = u32(m_directory, at + 0x78);
            if (type == 5)
                miniStream = chain(m_fat, start, size);
            if (type != 2 || entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A stream cut short by a damaged file is no stream at all.
            const QByteArray data =
                size < m_miniCutoff ? chainIn(miniStream, start, size) : chain(m_fat, start, size);
            return data.size() == qsizetype(size) ? data : QByteArray();
        }
        return {};
    }

private:
    qsizetype offset(quint32 sector) const { return (qsizetype(sector) + 1) * m_sector; }

    // The bytes of a chain of sectors; stops at a broken or looping chain.
    QByteArray chain(const std::vector<quint32>& fat, quint32 start, qint64 size) const {
        // A negative `size` reads to the chain's end; otherwise the walk stops once `size` bytes
        // are in hand and the tail is cut. Example: 1000 bytes take 2 sectors of 512 bytes, then
        // trimmed to 1000. A shorter result makes stream() give nothing.
        QByteArray out;
        quint32 s = start;
        std::vector<bool> seen(fat.size(), false);
        for (; s < fat.size() && !seen[s]; s = fat[s]) {
            seen[s] = true;
            const qsizetype at = offset(s);
            if (at + m_sector > m_file.size())
                break;
            out.append(m_file.constData() + at, m_sector);
            if (size >= 0 && out.size() >= size)
                break;
        }
        return size >= 0 ? out.left(size) : out;
    }

    // Mini sectors are 64 bytes each, at s * 64 in the mini stream with no header slot.
    QByteArray chainIn(const QByteArray& miniStream, quint32 start, qint64 size) const {
        constexpr int mini = 64;
        QByteArray out;
        std::vector<bool> seen(m_miniFat.size(), false);
        for (quint32 s = start; s < m_miniFat.size() && !seen[s]; s = m_miniFat[s]) {
            seen[s] = true;
            if ((qsizetype(s) + 1) * mini > miniStream.size())
                break;
            out.append(miniStream.constData() + qsizetype(s) * mini, mini);
            if (out.size() >= size)
                break;
        }
        return out.left(size);
    }

    QByteArray m_file;
    int m_sector = 512;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
};
} // namespace

QByteArray CompoundFile::stream(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    Container container(f.readAll());
    return container.load() ? container.stream(name) : QByteArray();
}
