/*
 * Reads a single Paradox table through pxlib into a SheetTable. read boots pxlib once per process,
 * then opens the file with onProblem as the error callback, which records in a Problems value
 * whether opening failed or a memo could not be found. Field names and text cells are decoded with
 * the codec chosen from the header's code page. Each record is fetched twice: once as pxlib
 * values, which cellValue converts, and once as raw bytes, which tell a blank number from a stored
 * zero. Every buffer pxlib hands out is freed after conversion, and DocDeleter closes the document
 * on every exit, including throws.
 */
#include "exchange/readers/ParadoxReader.h"

#include "core/AppError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <climits>
#include <memory>
extern "C" {
#include <paradox.h>
}

namespace {
QString unreadable(const QString& path) {
    return QStringLiteral("无法读取Paradox数据表“%1”：文件已损坏或不是Paradox数据表。").arg(path);
}

// Reached through the user-data pointer given to PX_new3. openFailed is checked only after
// opening; memoMissing is reset before each record.
struct Problems {
    bool openFailed = false;
    bool memoMissing = false;
};

// Any message containing "lob" marks a missing memo, whatever its type. Other problems count as a
// failed open unless they are warnings. A null message is treated as empty text.
void onProblem(pxdoc_t*, int type, const char* message, void* data) {
    auto* problems = static_cast<Problems*>(data);
    const QByteArray text(message ? message : "");
    if (text.contains("lob"))
        problems->memoMissing = true;
    else if (type != PX_Warning)
        problems->openFailed = true;
}

struct DocDeleter {
    void operator()(pxdoc_t* px) const {
        PX_close(px);
        PX_delete(px);
    }
};

// The types decoded as text; of these only pxfAlpha is never a memo.
bool isText(int type) {
    return type == pxfAlpha || type == pxfMemoBLOb || type == pxfFmtMemoBLOb;
}

// Types whose value is a buffer in value.str.val, which read frees separately from the pxval_t
// that holds it.
bool ownsBuffer(int type) {
    return isText(type) || type == pxfBLOb || type == pxfBCD || type == pxfBytes ||
           type == pxfOLE || type == pxfGraphic;
}

bool isNumber(int type) {
    return type == pxfNumber || type == pxfCurrency;
}

// A field that does not lie wholly inside the record counts as not blank, so its value is kept.
// For example, with a 20-byte record, offset 16 and length 8 give false.
bool isBlank(const QByteArray& record, int offset, int length) {
    if (offset < 0 || length <= 0 || offset + length > record.size())
        return false;
    for (int i = offset; i < offset + length; ++i)
        if (record.at(i) != 0)
            return false;
    return true;
}

// A null value and any type not listed (BLOb, BCD, bytes, OLE, graphic) become an empty cell.
QVariant cellValue(pxdoc_t* px, const pxfield_t& field, const pxval_t& v, QStringDecoder& decoder) {
    if (v.isnull)
        return {};
    switch (field.px_ftype) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        QByteArray bytes(v.value.str.val, v.value.str.len);
        // Text ends at the first NUL, so the bytes "AB\0\0" decode to "AB".
        const qsizetype nul = bytes.indexOf('\0');
        return QString(decoder.decode(nul < 0 ? bytes : bytes.left(nul)));
    }
    case pxfDate: {
        int y = 0, m = 0, d = 0;
        PX_SdnToGregorian(v.value.lval + 1721425, &y, &m, &d);
        return QDate(y, m, d);
    }
    case pxfTime:
        // A blank time reads as the smallest long rather than as null.
        return v.value.lval == INT_MIN ? QVariant()
                                       : QVariant(QTime(0, 0).addMSecs(int(v.value.lval)));
    case pxfTimestamp: {
        // The timestamp goes through pxlib's formatted string and is parsed back; text that does
        // not parse gives an empty cell. pxlib allocated the string, so its own free releases it.
        char* s = PX_timestamp2string(px, v.value.dval, "Y-m-d H:i:s");
        const QDateTime dt =
            QDateTime::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        px->free(px, s);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return qlonglong(v.value.lval);
    case pxfLogical:
        return v.value.lval != 0;
    case pxfNumber:
    case pxfCurrency:
        return v.value.dval;
    default:
        return {};
    }
}
} // namespace

ParadoxReader::ParadoxReader(const QString& path)
    : m_path(path), m_name(QFileInfo(path).completeBaseName()) {}

// For example, 1252 gives "windows-1252" and 866 gives "IBM866"; 0 and 936 both give "GBK".
QByteArray ParadoxReader::codecName(int codePage) {
    switch (codePage) {
    case 0:
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    default:
        break;
    }
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    return "IBM" + QByteArray::number(codePage);
}

SheetTable ParadoxReader::read(const QString& sheet) {
    if (sheet != m_name)
        throw AppError(noSuchSheet(sheet));
    // The initializer of a function-local static runs only once, so PX_boot is called before the
    // first table and never again.
    static const bool booted = (PX_boot(), true);
    Q_UNUSED(booted);
    Problems problems;
    // The memo file (.MB) is never opened: Debian's pxlib aborts the
    // process on it. Memos kept there are reported instead.
    std::unique_ptr<pxdoc_t, DocDeleter> px(
        PX_new3(onProblem, nullptr, nullptr, nullptr, &problems));
    // A negative return or a non-warning problem reported while opening both make the file
    // unreadable.
    if (!px || PX_open_file(px.get(), QFile::encodeName(m_path).constData()) < 0 ||
        problems.openFailed)
        throw AppError(unreadable(m_path));

    SheetTable table;
    table.name = m_name;
    const int fieldCount = PX_get_num_fields(px.get());
    pxfield_t* fields = PX_get_fields(px.get());
    QStringDecoder decoder(codecName(px->px_head->px_doscodepage).constData());
    // With Latin-1 each byte still maps to exactly one character, so no text is lost.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    // Field names are in the table's code page too.
    for (int i = 0; i < fieldCount; ++i)
        table.columns << QString(decoder.decode(QByteArray(fields[i].px_fname)));

    const int recordCount = PX_get_num_records(px.get());
    bool memoLost = false;
    // One buffer the size of a record, refilled by PX_get_record for each row.
    QByteArray raw(px->px_head->px_recordsize, '\0');
    for (int r = 0; r < recordCount; ++r) {
        problems.memoMissing = false;
        pxval_t** values = PX_retrieve_record(px.get(), r);
        if (!values || !PX_get_record(px.get(), r, raw.data()))
            throw AppError(unreadable(m_path));
        // The byte position of field i in raw; the fields are taken to lie back to back, in field
        // order.
        int offset = 0;
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            QVariant value = cellValue(px.get(), fields[i], *values[i], decoder);
            // Without the memo file such a memo reads as empty text, which
            // would pass for a memo the user left blank.
            if (problems.memoMissing && isText(fields[i].px_ftype) &&
                fields[i].px_ftype != pxfAlpha && value.toString().isEmpty()) {
                value = QVariant();
                memoLost = true;
            }
            // pxlib reads a blank number as 0; a blank field is all zero
            // bytes, while a stored 0 has its sign bit set.
            if (isNumber(fields[i].px_ftype) && isBlank(raw, offset, fields[i].px_flen))
                value = QVariant();
            offset += fields[i].px_flen;
            row << value;
            // The value's buffer is freed before the pxval_t that points to it, and the array is
            // freed last.
            if (ownsBuffer(fields[i].px_ftype) && !values[i]->isnull && values[i]->value.str.val)
                px->free(px.get(), values[i]->value.str.val);
            px->free(px.get(), values[i]);
        }
        px->free(px.get(), values);
        table.rows << row;
    }
    // The note is added once, however many memos were lost.
    if (memoLost)
        table.notes << QStringLiteral("部分备注（Memo）字段的内容保存在.MB文件中，没有导入。");
    return table;
}
