/*
 * Opens an .xlsx workbook as a zip archive and turns one of its sheets into a SheetTable. The
 * constructor indexes every file entry by its lower-cased name. readWorkbook then follows the
 * package relationships to the workbook part, lists the sheets with their parts and hidden state,
 * and loads the shared strings and the number format of each cell style; these stay in members for
 * every later read. read parses one sheet's XML and passes each cell to cellValue, which looks up
 * shared strings or hands numbers and their style to ExcelNumberFormat. Sizes are bounded before
 * memory is taken, and damage throws AppError with a message naming the file.
 */
#include "exchange/readers/XlsxReader.h"

#include "core/AppError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zip.h>

namespace {
// Every malformed, missing or short part ends in this message, naming the file the user picked so
// the warning can be acted on.
QString unreadable(const QString& path) {
    return QStringLiteral("无法读取Excel文件“%1”：它不是有效的.xlsx工作簿，或者已经损坏。")
        .arg(path);
}

// Characters XML cannot carry are written as _xHHHH_.
QString unescape(QString text) {
    // Most strings have no escape, so they are returned without running the expression over them.
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Static, so the expression is compiled once for all calls. Example: "A_x000D_B" becomes "A",
    // the character U+000D, then "B".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Text between matches is copied as it stands, so a "_x" not followed by four hex digits
        // and "_" survives unchanged.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of an <si> or <is>: every <t>, rich-text runs joined, phonetic
// guides left out. The reader stands on the opening element.
QString richText(QXmlStreamReader& xml) {
    QString text;
    // The name of the opening element is kept so the loop stops at its own end tag and not at the
    // end of a run inside it.
    const QString end = xml.name().toString();
    // A depth counter rather than a flag, so every <t> anywhere inside a phonetic guide is skipped
    // until its </rPh> is passed.
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    // Escapes are undone once on the joined text, after all runs are put together.
    return unescape(text);
}

// Targets are relative to the folder of the part that names them, and a leading slash makes them
// relative to the package root. Example: base "xl/workbook.xml" and target "worksheets/sheet1.xml"
// give "xl/worksheets/sheet1.xml"; target "/xl/styles.xml" gives "xl/styles.xml"; an empty base
// has no slash, so the target stands alone. cleanPath folds any "../".
QString resolve(const QString& base, const QString& target) {
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = base.lastIndexOf(u'/');
    return QDir::cleanPath((slash < 0 ? QString() : base.left(slash + 1)) + target);
}

// Excel's own limits: a reference beyond them is damage, not a far cell.
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;
// Cells a sheet may span (rows times columns) before it is refused: far
// more than any list of waybills, far less than memory.
constexpr qint64 MaxCells = 2'000'000;

// "BC12" -> column 54 (0-based), row 11 (0-based); -1 for a missing part.
// False for a reference no sheet can hold ("AAAAAAAAAAAA1").
bool cellReference(QStringView ref, int& column, int& row) {
    // Letters are read as bijective base 26: "BC" is 2*26+3 = 55, so column 54. The bound is
    // checked inside each loop, so a long run of letters or digits is refused before the int can
    // overflow.
    int c = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > MaxColumns)
            return false;
    }
    for (; i < ref.size() && ref[i].isDigit(); ++i) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > MaxRows)
            return false;
    }
    // With no letters c stays 0 and column becomes -1; with no digits row becomes -1. read skips
    // both.
    column = c - 1;
    row = r - 1;
    return true;
}

// Kept apart from unreadable so that a refusal on size is not reported as damage.
QString tooLarge(const QString& path) {
    return QStringLiteral("无法读取Excel文件“%1”：文件过大或已被破坏。").arg(path);
}
} // namespace

XlsxReader::XlsxReader(const QString& path) : m_path(path) {
    int error = 0;
    // encodeName gives the path in the local 8-bit encoding that libzip's C interface takes.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip)
        throw AppError(unreadable(path));
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_zip, zip_uint64_t(i), 0);
        // Directory entries and nameless entries are left out; of two names that differ only in
        // case, the later entry's index replaces the earlier.
        const QString n = name ? QString::fromUtf8(name) : QString();
        if (!n.isEmpty() && !n.endsWith(u'/'))
            m_parts.insert(n.toLower(), i);
    }
    // A refused workbook must not stay open: the destructor does not run
    // when the constructor throws, and the open file could not be replaced
    // or deleted until the program ends.
    try {
        readWorkbook();
    } catch (...) {
        zip_discard(m_zip);
        m_zip = nullptr;
        throw;
    }
}

XlsxReader::~XlsxReader() {
    // zip_discard closes the archive without writing anything back to the file.
    if (m_zip)
        zip_discard(m_zip);
}

QByteArray XlsxReader::part(const QString& name) const {
    // An absent part yields an empty array rather than an error; callers read that as "no such
    // part".
    const qint64 index = m_parts.value(name.toLower(), -1);
    if (index < 0)
        return {};
    zip_stat_t st;
    zip_stat_init(&st);
    // A part that unpacks to more than this, or to far more than XML
    // compresses to, is no sheet a shop keeps but a damaged or hostile file;
    // it is refused before anything is unpacked.
    constexpr zip_uint64_t Largest = zip_uint64_t(256) << 20;
    constexpr zip_uint64_t Ratio = 100;
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
        throw AppError(unreadable(m_path));
    // Largest is 256 MiB, and the ratio test applies only above 1 MiB. Example: a part of 50 MiB
    // stored in 400 KiB gives 50 MiB / 100 = 512 KiB, more than 400 KiB, so it is refused.
    if (st.size > Largest || (st.size > (1 << 20) && st.size / Ratio > st.comp_size))
        throw AppError(tooLarge(m_path));
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw AppError(unreadable(m_path));
    QByteArray data;
    data.resize(qsizetype(st.size));
    // The whole part is read in one call; fewer bytes than the stated size is treated as damage.
    const zip_int64_t got = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    if (got != zip_int64_t(st.size))
        throw AppError(unreadable(m_path));
    return data;
}

QHash<QString, QString> XlsxReader::relationships(const QString& partName,
                                                  QHash<QString, QString>* byType) const {
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty name has no slash
    // and gives "_rels/.rels", the package's root relationships.
    const qsizetype slash = partName.lastIndexOf(u'/');
    const QString relsName = partName.left(slash + 1) + QStringLiteral("_rels/") +
                             partName.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, QString> byId;
    QXmlStreamReader xml(part(relsName));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            xml.name() != QLatin1String("Relationship"))
            continue;
        const auto a = xml.attributes();
        // External targets point outside the package and so are no parts to read.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QString target = resolve(partName, a.value(QLatin1String("Target")).toString());
        byId.insert(a.value(QLatin1String("Id")).toString(), target);
        if (byType) {
            // Only the last segment of the type URI is kept ("…/relationships/styles" becomes
            // "styles"). When several targets share a type, the first one listed is used.
            const QString type = a.value(QLatin1String("Type")).toString().section(u'/', -1);
            if (!byType->contains(type))
                byType->insert(type, target);
        }
    }
    return byId;
}

void XlsxReader::readWorkbook() {
    QHash<QString, QString> rootTypes;
    // The root relationships locate the workbook part, and the standard path is the fallback when
    // none is declared.
    relationships(QString(), &rootTypes);
    const QString workbook =
        rootTypes.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    QHash<QString, QString> types;
    // The workbook's relationships are read first, because its <sheet> elements name their parts
    // only by relationship id.
    const QHash<QString, QString> targets = relationships(workbook, &types);
    QXmlStreamReader xml(part(workbook));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto v = a.value(QLatin1String("date1904"));
            m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The id is matched by local name whatever its namespace prefix, so a renamed
            // relationship namespace still finds the sheet's part.
            for (const auto& attr : a) {
                if (attr.name() == QLatin1String("id"))
                    id = attr.value().toString();
            }
            const QString target = targets.value(id);
            // A sheet whose part is not in the archive is left out entirely. This keeps m_names
            // and m_sheetParts aligned by index, and m_hidden holds only names that are listed.
            if (!target.isEmpty() && m_parts.contains(target.toLower())) {
                m_names << a.value(QLatin1String("name")).toString();
                m_sheetParts << target;
                const auto state = a.value(QLatin1String("state"));
                if (state == QLatin1String("hidden") || state == QLatin1String("veryHidden"))
                    m_hidden << m_names.last();
            }
        }
    }
    // A workbook with no readable sheet is refused here, inside the constructor, so a reader never
    // exists without a sheet.
    if (xml.hasError() || m_sheetParts.isEmpty())
        throw AppError(unreadable(m_path));
    // Shared strings and styles come last because their part names are found among the workbook
    // relationships gathered above.
    readSharedStrings(
        types.value(QStringLiteral("sharedStrings"), QStringLiteral("xl/sharedStrings.xml")));
    readStyles(types.value(QStringLiteral("styles"), QStringLiteral("xl/styles.xml")));
}

void XlsxReader::readSharedStrings(const QString& name) {
    // A workbook of numbers and inline text has no shared strings at all.
    const QByteArray bytes = part(name);
    if (bytes.isEmpty())
        return;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // No part of a workbook declares a DTD; one that does is not Excel's.
        if (token == QXmlStreamReader::DTD)
            throw AppError(unreadable(m_path));
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            m_strings << richText(xml);
    }
    // A string cut short would leave every cell after it empty or wrong.
    if (xml.hasError())
        throw AppError(unreadable(m_path));
}

void XlsxReader::readStyles(const QString& name) {
    // Custom formats are recorded as they are met, so a <numFmt> that came after <cellXfs> would
    // not reach the styles read before it.
    QHash<int, ExcelNumberFormat::Format> custom;
    QXmlStreamReader xml(part(name));
    // Needed because <cellStyleXfs> also holds <xf> elements; only those under <cellXfs> line up
    // with a cell's "s" index.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const int id = a.value(QLatin1String("numFmtId")).toInt();
        if (xml.name() == QLatin1String("numFmt"))
            custom.insert(
                id, ExcelNumberFormat::format(a.value(QLatin1String("formatCode")).toString()));
        else if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && xml.name() == QLatin1String("xf"))
            m_styleFormats.push_back(custom.contains(id) ? custom.value(id)
                                                         : ExcelNumberFormat::builtInFormat(id));
    }
}

QVariant XlsxReader::number(const QString& text, int style) const {
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok)
        return text.isEmpty() ? QVariant() : QVariant(text);
    // A missing style (-1) or one past the list falls back to a default Format.
    const ExcelNumberFormat::Format format = style >= 0 && size_t(style) < m_styleFormats.size()
                                                 ? m_styleFormats[size_t(style)]
                                                 : ExcelNumberFormat::Format();
    return ExcelNumberFormat::cell(d, format, m_date1904);
}

QVariant XlsxReader::cellValue(QXmlStreamReader& xml, const QString& type, int style) const {
    QString v;
    QVariant value;
    // The cell's children are read up to its </c>, so read resumes after the cell whatever it
    // contained.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("v"))
            v = xml.readElementText();
        else if (xml.name() == QLatin1String("is"))
            value = richText(xml);
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = v.toInt(&ok);
        // A string the workbook does not have: the file is damaged.
        if (!ok || i < 0 || i >= m_strings.size())
            throw AppError(unreadable(m_path));
        // Example: t="s" with <v>3</v> yields the fourth string from the shared strings part.
        return m_strings.at(i);
    }
    if (type == QLatin1String("str"))
        return unescape(v);
    if (type == QLatin1String("b"))
        return v == QLatin1String("1") || v == QLatin1String("true");
    if (type == QLatin1String("d")) {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        // A full date-time is tried first; a date alone yields a QDate.
        return dt.isValid() ? QVariant(dt) : QVariant(QDate::fromString(v, Qt::ISODate));
    }
    if (type == QLatin1String("e"))
        return {};
    // Cells with no type or with "n" are numbers, formatted by the cell's style.
    return type == QLatin1String("inlineStr") ? value : number(v, style);
}

SheetTable XlsxReader::read(const QString& sheet) {
    const qsizetype index = m_names.indexOf(sheet);
    if (index < 0)
        throw AppError(noSuchSheet(sheet));
    QXmlStreamReader xml(part(m_sheetParts.at(index)));
    // Cells are kept where they stand and laid out only once the sheet's
    // extent is known to fit: one stray cell far out must not fill memory.
    struct Cell {
        int row, column;
        QVariant value;
    };
    std::vector<Cell> cells;
    int row = -1, column = -1, rowCount = 0, columnCount = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            throw AppError(unreadable(m_path));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // The row attribute is 1-based. Without it the row follows the previous one, and
            // resetting column lets cells without references count from the first column.
            row = r > 0 ? r - 1 : row + 1;
            column = -1;
            continue;
        }
        // A cell met before any <row> has no row to belong to and is ignored.
        if (xml.name() != QLatin1String("c") || row < 0)
            continue;
        const auto a = xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        const int style =
            a.value(QLatin1String("s")).isEmpty() ? -1 : a.value(QLatin1String("s")).toInt();
        const auto ref = a.value(QLatin1String("r"));
        // cellReference overwrites both column and refRow. A reference with no digits gives refRow
        // -1, and one with no letters gives column -1; the bound test below then skips the cell.
        int refRow = row;
        if (ref.isEmpty())
            ++column;
        else if (!cellReference(ref, column, refRow))
            throw AppError(unreadable(m_path));
        if (column < 0 || column >= MaxColumns || refRow < 0 || refRow >= MaxRows)
            continue;
        const QVariant value = cellValue(xml, type, style);
        // Blank cells are not stored and do not widen the sheet's extent.
        if (!value.isValid())
            continue;
        rowCount = qMax(rowCount, refRow + 1);
        columnCount = qMax(columnCount, column + 1);
        // The check uses the extent, not the count. Example: one cell at row 100000, column 30
        // gives 100000 * 30 = 3,000,000, above MaxCells, so the sheet is refused. The size test
        // bounds the list itself.
        if (qint64(rowCount) * columnCount > MaxCells || qint64(cells.size()) >= MaxCells)
            throw AppError(tooLarge(m_path));
        cells.push_back({refRow, column, value});
    }
    if (xml.hasError())
        throw AppError(unreadable(m_path));
    SheetTable table;
    table.name = sheet;
    // The grid is only allocated once the whole sheet has passed both bounds.
    table.rows = QList<QVariantList>(rowCount, QVariantList(columnCount));
    for (const Cell& c : cells)
        table.rows[c.row][c.column] = c.value;
    table.dropTrailingEmptyRows();
    table.columns = SheetTable::positionalColumns(columnCount);
    return table;
}
