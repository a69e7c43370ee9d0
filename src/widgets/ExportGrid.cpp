/*
 * Turns a grid's content (titles, column widths, display texts and values gathered by GridContent)
 * into a text, CSV, HTML, RTF or Excel file. The first four are built in memory as bytes. Excel is
 * written by libxlsxwriter into a temporary file whose bytes are read back. Every format ends in
 * saveBytes, which writes through a QSaveFile. ExportGrid is the interactive entry: it asks for a
 * name, completes the extension, writes under a wait cursor and reports the time taken or the
 * reason for failure.
 */
#include "widgets/ExportGrid.h"

#include "core/DataRoutines.h"
#include "core/FileWriteError.h"
#include "core/Prompter.h"
#include "core/ValueText.h"
#include "widgets/GridContent.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryFile>
#include <optional>
#include <utility>
#include <xlsxwriter.h>

namespace {

// UTF-8 byte order mark put in front of text and CSV exports so the programs opening them read the
// Chinese text as UTF-8.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// A field with a comma, quote, line break, or leading or trailing space is wrapped in quotes with
// inner quotes doubled, so a"b becomes "a""b"; other fields go out as they are.
QString csvField(const QString& text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Tabs and line breaks inside a value would split it into other cells.
QString textField(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // CRLF is replaced before the lone CR and LF, so a Windows line break becomes one space rather
    // than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Writes the title line, then one line per row with as many cells as there are titles, each passed
// through `field`, joined by `sep` and ended with CRLF.
QByteArray delimited(const GridContent& c, QChar sep, QString (*field)(const QString&)) {
    QString out;
    auto line = [&](const QStringList& cells) {
        QStringList f;
        for (const QString& s : cells)
            f << field(s);
        out += f.join(sep) + QLatin1String("\r\n");
    };
    line(c.titles);
    for (int r = 0; r < c.rows.size(); ++r) {
        QStringList cells;
        for (int col = 0; col < c.titles.size(); ++col)
            cells << c.text(r, col);
        line(cells);
    }
    return Utf8Bom + out.toUtf8();
}

// Adapts textField, which takes its string by value, to the const-reference function pointer that
// delimited expects.
QString textFieldRef(const QString& s) {
    return textField(s);
}

// A whole page with a bordered table; titles go in th cells, and every text is HTML-escaped. An
// empty value is written as a non-breaking space so no cell is empty.
QByteArray html(const GridContent& c) {
    QString out = QStringLiteral(
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=utf-8\">\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>");
    for (const QString& t : c.titles)
        out += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\r\n");
    for (int r = 0; r < c.rows.size(); ++r) {
        out += QStringLiteral("<tr>");
        for (int col = 0; col < c.titles.size(); ++col) {
            const QString v = c.text(r, col);
            out += QStringLiteral("<td>") +
                   (v.isEmpty() ? QStringLiteral("&nbsp;") : v.toHtmlEscaped()) +
                   QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return out.toUtf8();
}

// RTF is 7-bit: everything else goes out as \uN? with N a signed 16-bit unit.
QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r' || u == '\t') {
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// The header declares code page 936 and SimSun with charset 134. Each row repeats the same row
// definition: every column is a cell with single borders on all four sides, ending at a cumulative
// right edge in twips.
QByteArray rtf(const GridContent& c) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n\\f0\\fs18\r\n";
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (int col = 0; col < c.titles.size(); ++col) {
        // On-screen pixels to twips, at 96 dpi.
        const int w = c.widths.value(col, 100);
        // A missing width counts as 100 pixels, and anything under 30 is raised to 30. At 15 twips
        // per pixel, columns of 100 and 20 pixels end at cellx1500 and cellx1950.
        right += qMax(w, 30) * 15;
        rowDef += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                  QByteArray::number(right);
    }
    rowDef += "\r\n";
    auto row = [&](const QStringList& cells, bool bold) {
        out += rowDef;
        for (const QString& s : cells)
            out += "\\pard\\intbl" + QByteArray(bold ? "\\b " : " ") + rtfText(s) +
                   (bold ? "\\b0" : "") + "\\cell ";
        out += "\\row\r\n";
    };
    row(c.titles, true);
    for (int r = 0; r < c.rows.size(); ++r) {
        QStringList cells;
        for (int col = 0; col < c.titles.size(); ++col)
            cells << c.text(r, col);
        row(cells, false);
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

// Only these numeric types go to Excel as numbers; numeric text and every other type are written
// as strings.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The date behind a cell shown as a date, with the Excel format that shows
// it the same way.
std::optional<std::pair<QDateTime, const char*>> dateCell(const GridContent& c, int row,
                                                          int column) {
    const QVariant value = c.values.value(row).value(column);
    const QString shown = c.text(row, column);
    // A cell counts as a date only when it shows text, holds a non-null value and ValueText
    // classes that value as date-time. Text values are parsed with ParseDisplayDateTime.
    if (shown.isEmpty() || value.isNull() || ValueText::kindOf(value) != ValueText::Kind::DateTime)
        return std::nullopt;
    std::optional<QDateTime> when;
    if (value.typeId() == QMetaType::QDateTime)
        when = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        when = value.toDate().startOfDay();
    else
        when = ParseDisplayDateTime(value.toString());
    // Excel counts its days from 1900.
    if (!when || !when->isValid() || when->date().year() < 1900)
        return std::nullopt;
    // A colon in the shown text means it carries a time, so the cell gets the format with seconds;
    // otherwise it gets the date-only format.
    return std::pair(*when, shown.contains(u':') ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
}

// Row 0 holds the bold titles, and data rows start at row 1. Excel widths are in characters: the
// pixel width over 7, at least 8. The default of 64 pixels gives about 9.14.
void writeCells(lxw_workbook* wb, lxw_worksheet* ws, const GridContent& c) {
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    QHash<QByteArray, lxw_format*> dateFormats;
    for (int col = 0; col < c.titles.size(); ++col) {
        worksheet_write_string(ws, 0, lxw_col_t(col), c.titles[col].toUtf8().constData(), bold);
        worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col),
                             qMax(8.0, c.widths.value(col, 64) / 7.0), nullptr);
    }
    for (int r = 0; r < c.rows.size(); ++r) {
        for (int col = 0; col < c.titles.size(); ++col) {
            const QVariant& v = c.rows[r][col];
            const auto row = lxw_row_t(r + 1);
            if (const auto date = dateCell(c, r, col)) {
                // One format per distinct number format, made on first use and shared by every
                // later date cell with that format.
                lxw_format*& format = dateFormats[date->second];
                if (!format) {
                    format = workbook_add_format(wb);
                    format_set_num_format(format, date->second);
                }
                const QDate d = date->first.date();
                const QTime t = date->first.time();
                lxw_datetime when{d.year(), d.month(),  d.day(),
                                  t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(ws, row, lxw_col_t(col), &when, format);
            } else if (isNumber(v)) {
                worksheet_write_number(ws, row, lxw_col_t(col), v.toDouble(), nullptr);
            } else if (!v.toString().isEmpty()) {
                worksheet_write_string(ws, row, lxw_col_t(col), v.toString().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
}

// The workbook is made in a temporary file first; the system's and the
// library's own words for a failure there are English.
const QString WorkbookFailed = QStringLiteral("无法在临时文件夹中生成Excel文件，请检查磁盘空间。");

// On failure the message comes from FileWriteErrorText for this file, and only when the caller
// asked for one.
bool saveBytes(const QByteArray& bytes, const QString& fileName, QString* error) {
    QSaveFile f(fileName);
    if (SaveWholeFile(f, bytes))
        return true;
    if (error)
        *error = FileWriteErrorText(fileName, f);
    return false;
}

// The temporary file is opened only to reserve a unique name, then closed so the library can write
// it by name. After workbook_close it is reopened and its bytes saved to the target. Every failure
// before that final save gives the same WorkbookFailed text. QTemporaryFile removes its file when
// it goes out of scope.
bool writeXlsx(const GridContent& c, const QString& fileName, QString* error) {
    // libxlsxwriter writes to a file of its own (made for the owner only);
    // the export is that file's bytes, saved like every other export.
    QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/tovenmark-exportXXXXXX.xlsx"));
    if (!tmp.open()) {
        if (error)
            *error = WorkbookFailed;
        return false;
    }
    tmp.close();
    lxw_workbook* wb = workbook_new(QFile::encodeName(tmp.fileName()).constData());
    if (!wb) {
        if (error)
            *error = WorkbookFailed;
        return false;
    }
    writeCells(wb, workbook_add_worksheet(wb, nullptr), c);
    // The library writes the workbook out only here, so this result is the check on the whole
    // Excel write.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = WorkbookFailed;
        return false;
    }
    if (!tmp.open()) {
        if (error)
            *error = WorkbookFailed;
        return false;
    }
    return saveBytes(tmp.readAll(), fileName, error);
}

} // namespace

// Description and pattern joined by a vertical bar, the filter form the Prompter file dialogs
// take.
QString ExportFilter(ExportType type) {
    switch (type) {
    case ExportType::Excel:
        return QStringLiteral("Excel文档(*.xlsx)|*.xlsx");
    case ExportType::Text:
        return QStringLiteral("文本文档(*.txt)|*.txt");
    case ExportType::Html:
        return QStringLiteral("Html文档(*.htm)|*.htm");
    case ExportType::Rtf:
        return QStringLiteral("Rtf文档(*.rtf)|*.rtf");
    case ExportType::Csv:
        return QStringLiteral("csv文档(*.csv)|*.csv");
    }
    return {};
}

QString ExportExtension(ExportType type) {
    switch (type) {
    case ExportType::Excel:
        return QStringLiteral("xlsx");
    case ExportType::Text:
        return QStringLiteral("txt");
    case ExportType::Html:
        return QStringLiteral("htm");
    case ExportType::Rtf:
        return QStringLiteral("rtf");
    case ExportType::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

bool WriteGridFile(const GridContent& content, ExportType type, const QString& fileName,
                   QString* error) {
    // Excel comes first because libxlsxwriter needs a file of its own; the other types are built
    // as bytes below.
    if (type == ExportType::Excel)
        return writeXlsx(content, fileName, error);
    QByteArray bytes;
    switch (type) {
    case ExportType::Text:
        bytes = delimited(content, QLatin1Char('\t'), textFieldRef);
        break;
    case ExportType::Csv:
        bytes = delimited(content, QLatin1Char(','), csvField);
        break;
    case ExportType::Html:
        bytes = html(content);
        break;
    case ExportType::Rtf:
        bytes = rtf(content);
        break;
    case ExportType::Excel:
        break;
    }
    return saveBytes(bytes, fileName, error);
}

void ExportGrid(QTableView* grid, ExportType type, const QString& defaultFileName) {
    QString fileName =
        Prompter::current().saveFile(QStringLiteral("导出"), ExportFilter(type), defaultFileName);
    if (fileName.isEmpty())
        return;
    // An extension is added only when the name has none, so list becomes list.csv, while list.dat
    // is kept as typed even for a CSV export.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + ExportExtension(type);

    // The time reported covers gathering the grid and writing the file, not the file dialog.
    QElapsedTimer clock;
    clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    QString why;
    // Any exception while gathering or writing counts as failure without a reason, and the wait
    // cursor is still restored before the message box appears.
    try {
        ok = WriteGridFile(GridContent::of(grid), type, fileName, &why);
    } catch (...) {
        ok = false;
    }
    QApplication::restoreOverrideCursor();
    if (ok)
        Prompter::current().message(Prompter::Icon::Information, QStringLiteral("系统提示"),
                                    QStringLiteral("表格内容已经成功地导出！\n导出过程耗时：") +
                                        FormatElapsed(clock.elapsed()) + QStringLiteral("。"));
    else
        Prompter::current().message(Prompter::Icon::Error, QStringLiteral("错误"),
                                    QStringLiteral("导出失败，表格内容没有导出！") +
                                        (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
}
