#include "exchange/readers/AccessReader.h"

#include "core/AppError.h"

#include <QDateTime>
#include <QFile>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>
// glib declares C++ templates, so it must come before mdbtools' extern "C".
#include <glib.h>
#include <mdbtools.h>

namespace {
QString unreadable(const QString& path) {
    return QStringLiteral("无法读取Access数据库“%1”：文件已损坏、加密或不是Access数据库。")
        .arg(path);
}

// libmdb prints numbers with printf, which follows LC_NUMERIC; a decimal
// comma would turn 1995.5 into 1995.
class CNumericLocale {
public:
    CNumericLocale() : m_old(std::setlocale(LC_NUMERIC, nullptr)) {
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }

private:
    std::string m_old;
};

// Text as Access 2000 and later store it: UTF-16, or, behind the marker
// FF FE, "compressed" runs of one byte per character, a zero byte switching
// between the two. libmdb converts it as UCS-2 and turns every character
// beyond the Basic Multilingual Plane into "??"; decoded here, they survive.
QString jet4Text(const unsigned char* p, int length) {
    if (length < 2 || p[0] != 0xFF || p[1] != 0xFE)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), length / 2);
    QString text;
    text.reserve(length);
    bool compressed = true;
    for (int i = 2; i < length;) {
        if (p[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            text += QChar(char16_t(p[i++]));
        } else if (i + 1 < length) {
            text += QChar(char16_t(p[i] | (p[i + 1] << 8)));
            i += 2;
        } else {
            break;
        }
    }
    return text;
}

QVariant cellValue(MdbHandle* mdb, MdbColumn* col, const QByteArray& text, int length) {
    if (col->col_type == MDB_BOOL)
        return text.startsWith('1');
    if (length <= 0)
        return {};
    const QByteArray bytes = text.left(length);
    switch (col->col_type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return bytes.toLongLong();
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return bytes.toDouble();
    case MDB_DATETIME:
        return AccessReader::dateValue(mdb_get_double(mdb->pg_buf, col->cur_value_start));
    case MDB_OLE:
    case MDB_BINARY:
    case MDB_COMPLEX:
        return {};
    case MDB_TEXT:
        if (mdb->f->jet_version != MDB_VER_JET3 && col->cur_value_len > 0)
            return jet4Text(static_cast<const unsigned char*>(mdb->pg_buf) + col->cur_value_start,
                            col->cur_value_len);
        return QString::fromUtf8(bytes);
    default:
        return QString::fromUtf8(bytes);
    }
}
} // namespace

struct AccessReader::Database {
    MdbHandle* mdb = nullptr;
    ~Database() {
        if (mdb)
            mdb_close(mdb);
    }
};

AccessReader::AccessReader(const QString& path) : m_path(path), m_db(std::make_unique<Database>()) {
    // Text comes out in the charset this names when the file is opened.
    qputenv("MDBICONV", "UTF-8");
    m_db->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    MdbHandle* mdb = m_db->mdb;
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE))
        throw AppError(unreadable(path));
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            m_names << QString::fromUtf8(entry->object_name);
    }
}

AccessReader::~AccessReader() = default;

QVariant AccessReader::dateValue(double raw) {
    if (!std::isfinite(raw) || std::fabs(raw) > 3.0e6)
        return {};
    const double days = std::trunc(raw);
    const qint64 seconds = std::llround(std::fabs(raw - days) * 86400.0);
    const QDate day = QDate(1899, 12, 30).addDays(qint64(days) + seconds / 86400);
    const QTime clock = QTime(0, 0).addSecs(int(seconds % 86400));
    if (days == 0 && seconds != 0)
        return clock; // Access keeps a time without a date on its day zero
    return clock == QTime(0, 0) ? QVariant(day) : QVariant(QDateTime(day, clock));
}

SheetTable AccessReader::read(const QString& sheet) {
    MdbHandle* mdb = m_db->mdb;
    MdbCatalogEntry* entry = nullptr;
    for (unsigned int i = 0; i < mdb->num_catalog && !entry; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name) == sheet)
            entry = e;
    }
    MdbTableDef* table = entry ? mdb_read_table(entry) : nullptr;
    if (!table)
        throw AppError(unreadable(m_path));
    mdb_read_columns(table);
    mdb_rewind_table(table);

    SheetTable out;
    out.name = sheet;
    bool hasMemo = false;
    for (unsigned int c = 0; c < table->num_cols; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        out.columns << QString::fromUtf8(col->name);
        hasMemo = hasMemo || col->col_type == MDB_MEMO;
    }
    // A memo longer than the bind size would be cut off without a word.
    const int bindSize = hasMemo ? 1 << 20 : MDB_BIND_SIZE;
    mdb_set_bind_size(mdb, size_t(bindSize));
    std::vector<QByteArray> buffers(table->num_cols, QByteArray(bindSize + 1, '\0'));
    std::vector<int> lengths(table->num_cols, 0);
    for (unsigned int c = 0; c < table->num_cols; ++c)
        mdb_bind_column(table, int(c) + 1, buffers[c].data(), &lengths[c]);

    CNumericLocale cLocale;
    while (mdb_fetch_row(table)) {
        QVariantList row;
        row.reserve(qsizetype(table->num_cols));
        for (unsigned int c = 0; c < table->num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            row << cellValue(mdb, col, buffers[c], lengths[c]);
        }
        out.rows << row;
    }
    mdb_free_tabledef(table);
    return out;
}
