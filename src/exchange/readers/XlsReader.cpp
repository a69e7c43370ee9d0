#include "exchange/readers/XlsReader.h"

#include "core/AppError.h"
#include "exchange/readers/BiffCells.h"
#include "exchange/readers/CompoundFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <freexl.h>

namespace {
QString unreadable(const QString& path) {
    return QStringLiteral("无法读取Excel文件“%1”：文件已损坏、加密或含有本程序不能识别的内容。\r"
                          "请用Excel打开后另存为.xlsx格式再导入。")
        .arg(path);
}

// Cells a sheet may span (rows times columns): far more than any list of
// waybills, far less than memory.
constexpr qint64 MaxCells = 2'000'000;

QString tooLarge(const QString& path) {
    return QStringLiteral("无法读取Excel文件“%1”：文件过大或已被破坏。").arg(path);
}

QVariant cellValue(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
        return QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME:
        return QTime::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
    default:
        return {};
    }
}
} // namespace

XlsReader::XlsReader(const QString& path) : m_path(path), m_hidden(BiffCells::hiddenSheets(path)) {
    // Excel 97 and later workbooks are read by the program's own parser,
    // which checks every length it is given: libfreexl 1.0.6 reads past its
    // buffers on crafted ones. Only older workbooks, which the own parser
    // does not know, go to freexl.
    m_names = BiffCells::sheetNames(path);
    if (!m_names.isEmpty())
        return;
    // Excel 95 keeps its workbook in a stream named "Book"; a container
    // without one (or too damaged to find it) is no workbook freexl may try.
    if (CompoundFile::stream(path, QStringLiteral("Book")).isEmpty())
        throw AppError(unreadable(path));
    const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    // freexl reports some parse failures as success with no handle, so both
    // the code and the handle decide.
    if (rc != FREEXL_OK || !m_handle) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        // Our own parser reads what freexl stumbles over.
        m_names = BiffCells::sheetNames(path);
        if (m_names.isEmpty())
            throw AppError(unreadable(path));
        return;
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw AppError(unreadable(path));
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &name) != FREEXL_OK)
            throw AppError(unreadable(path));
        m_names << QString::fromUtf8(name);
    }
}

SheetTable XlsReader::readOwn(const QString& sheet) {
    if (!m_names.contains(sheet))
        throw AppError(noSuchSheet(sheet));
    const BiffCells cells = BiffCells::readWithText(m_path, sheet);
    if (qint64(cells.rowCount()) * cells.columnCount() > MaxCells)
        throw AppError(tooLarge(m_path));
    SheetTable table;
    table.name = sheet;
    table.columns = SheetTable::positionalColumns(cells.columnCount());
    for (int r = 0; r < cells.rowCount(); ++r) {
        QVariantList row;
        row.reserve(cells.columnCount());
        for (int c = 0; c < cells.columnCount(); ++c)
            row << cells.value(r, c);
        table.rows << row;
    }
    table.dropTrailingEmptyRows();
    return table;
}

XlsReader::~XlsReader() {
    if (m_handle)
        freexl_close(m_handle);
}

SheetTable XlsReader::read(const QString& sheet) {
    const int index = int(m_names.indexOf(sheet));
    if (!m_handle)
        return readOwn(sheet);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (index < 0 || freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK)
        throw AppError(unreadable(m_path));
    if (qint64(rowCount) * columnCount > MaxCells)
        throw AppError(tooLarge(m_path));
    const BiffCells cells = BiffCells::read(m_path, sheet, index);
    SheetTable table;
    table.name = sheet;
    table.columns = SheetTable::positionalColumns(columnCount);
    table.rows.reserve(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList row;
        row.reserve(columnCount);
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                throw AppError(unreadable(m_path));
            // Text is freexl's; numbers and formula results are the stream's,
            // shown through their own format.
            const bool text = v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT;
            const QVariant own = text ? QVariant() : cells.value(int(r), c);
            row << (own.isValid() ? own : cellValue(v));
        }
        table.rows << row;
    }
    table.dropTrailingEmptyRows();
    return table;
}
