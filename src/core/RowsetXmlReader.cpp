/*
 * Reads a persisted ADO recordset from raw bytes into a RowsetXml. decode picks UTF-8 or UTF-16
 * from the first bytes, and RowsetXmlParser builds the element tree. readSchema turns the row
 * definition into ordered columns plus a name-to-index map, then RowReader walks the data section
 * and builds one value list per row. Values are converted by column type in parseValue. A
 * malformed value, a missing section or a duplicate column name throws RowsetXml::Error carrying
 * the line of the element at fault.
 */
#include "core/RowsetXmlReader.h"

#include "core/RowsetXmlParser.h"
#include "core/RowsetXmlTypes.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Type = RowsetXml::Type;
using Column = RowsetXml::Column;
using Element = RowsetXmlParser::Element;
using namespace RowsetXmlTypes;

// Every reader error goes through here, so each message begins with the 1-based line the parser
// recorded.
[[noreturn]] void failLine(int line, const QString& what) {
    throw RowsetXml::Error(QStringLiteral("第%1行：%2").arg(line).arg(what));
}

// ---- reading: bytes to text ----------------------------------------------

QString decode(const QByteArray& bytes) {
    // True only when the bytes begin with exactly this sequence; a buffer shorter than the
    // sequence never matches, so a one-byte file stays UTF-8.
    const auto starts = [&bytes](std::initializer_list<unsigned char> b) {
        if (bytes.size() < qsizetype(b.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : b)
            if (static_cast<unsigned char>(bytes[i++]) != c)
                return false;
        return true;
    };
    QStringConverter::Encoding enc = QStringConverter::Utf8;
    // Text streams saved with a Unicode charset carry a BOM; copies that
    // lost it still start with '<' and a zero byte.
    if (starts({0xFF, 0xFE}) || starts({'<', 0x00}))
        enc = QStringConverter::Utf16LE;
    else if (starts({0xFE, 0xFF}) || starts({0x00, '<'}))
        enc = QStringConverter::Utf16BE;
    // The whole buffer is decoded in one call, and any malformed sequence sets hasError, which
    // becomes the encoding error below.
    QStringDecoder decoder(enc, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw RowsetXml::Error(QStringLiteral("文件的字符编码不是 UTF-8 或 UTF-16"));
    // A byte-order mark still at the front is dropped so the parser does not meet it before the
    // root element.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// ---- reading: schema -------------------------------------------------------

bool flagValue(const QString* v) {
    // A missing attribute reads as false; after trimming, "TRUE" in any case, "1" and "-1" are
    // true, and anything else, "yes" included, is false.
    if (!v)
        return false;
    const QString t = v->trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" || t == u"-1";
}

// Reads one s:AttributeType; `key` receives the name the rows use.
Column readColumn(const Element& at, QString& key, int& number) {
    // The unprefixed name is the key the row attributes use; rs:name, when present, is the
    // column's real name, so a column keyed "c3" can carry any name.
    const QString* name = at.attribute(u"", u"name");
    if (!name || name->isEmpty())
        failLine(at.line, QStringLiteral("列定义缺少名称"));
    key = *name;
    Column c;
    const QString* real = at.attribute(RowsetUri, u"name");
    c.name = real ? *real : *name;
    const QString* num = at.attribute(RowsetUri, u"number");
    // A missing or non-numeric rs:number gives 0, which readSchema treats as unnumbered.
    number = num ? num->trimmed().toInt() : 0;
    c.nullable = flagValue(at.attribute(RowsetUri, u"nullable"));
    c.keyColumn = flagValue(at.attribute(RowsetUri, u"keycolumn"));
    c.autoIncrement = flagValue(at.attribute(RowsetUri, u"autoincrement"));
    c.hidden = flagValue(at.attribute(RowsetUri, u"hidden"));
    if (const QString* t = at.attribute(RowsetUri, u"basetable"))
        c.baseTable = *t;
    if (const QString* t = at.attribute(RowsetUri, u"basecolumn"))
        c.baseColumn = *t;

    // The type sits on s:datatype, or directly on the column.
    const Element* dt = &at;
    // Type facets come from the last s:datatype child if there is one, otherwise from the
    // AttributeType itself.
    for (const Element& child : at.children)
        if (child.is(SchemaUri, u"datatype"))
            dt = &child;
    const QString* dtType = dt->attribute(TypeUri, u"type");
    const QString* dbType = dt->attribute(RowsetUri, u"dbtype");
    c.type = typeFrom(dtType ? *dtType : QString(), dbType ? *dbType : QString());
    // Length, precision and scale are set only when written, so absent ones keep Column's
    // defaults; unparsable text becomes 0.
    if (const QString* len = dt->attribute(TypeUri, u"maxLength"))
        c.maxLength = len->trimmed().toLongLong();
    if (const QString* p = dt->attribute(RowsetUri, u"precision"))
        c.precision = p->trimmed().toInt();
    if (const QString* s = dt->attribute(RowsetUri, u"scale"))
        c.scale = s->trimmed().toInt();
    c.isLong = flagValue(dt->attribute(RowsetUri, u"long"));
    c.fixedLength = flagValue(dt->attribute(RowsetUri, u"fixedlength"));
    return c;
}

// columns is in final order; byKey maps each row attribute name to its index in columns.
struct Schema {
    QString rowName = QStringLiteral("row");
    QList<Column> columns;
    QHash<QString, int> byKey; // the names the rows use
};

Schema readSchema(const Element& schema) {
    const Element* type = nullptr;
    // Only named AttributeTypes are collected; a later one with the same name replaces the
    // earlier.
    QHash<QString, const Element*> shared; // s:AttributeType declared beside it
    for (const Element& child : schema.children) {
        if (child.is(SchemaUri, u"ElementType") && !type)
            type = &child;
        else if (child.is(SchemaUri, u"AttributeType"))
            if (const QString* n = child.attribute(u"", u"name"))
                shared.insert(*n, &child);
    }
    if (!type)
        failLine(schema.line, QStringLiteral("架构中没有行的定义"));
    Schema s;
    if (const QString* n = type->attribute(u"", u"name"))
        s.rowName = *n;

    struct Numbered {
        Column column;
        QString key;
        int number;
        int order;
    };
    QList<Numbered> found;
    for (const Element& child : type->children) {
        const Element* at = nullptr;
        if (child.is(SchemaUri, u"AttributeType")) {
            at = &child;
        } else if (child.is(SchemaUri, u"attribute")) {
            const QString* ref = child.attribute(u"", u"type");
            // The reference is cut after the first colon, so type="x:Amount" looks up "Amount";
            // with no colon indexOf gives -1 and the whole text is used. No type attribute or no
            // match is an error.
            at = ref ? shared.value(ref->mid(ref->indexOf(u':') + 1)) : nullptr;
            if (!at)
                failLine(child.line, QStringLiteral("引用了未定义的列"));
        }
        // Nested element types are child recordsets: not part of the rows.
        if (!at)
            continue;
        Numbered n;
        n.column = readColumn(*at, n.key, n.number);
        n.order = int(found.size());
        found.append(n);
    }
    // Columns go by rs:number where the file gives one, else by their place.
    std::stable_sort(found.begin(), found.end(), [](const Numbered& a, const Numbered& b) {
        // Numbers of zero or below map to INT_MAX, so numbers 2, 0, 1 give the order 1, 2, then
        // the unnumbered column; stable_sort keeps file order among equal keys, duplicate numbers
        // included.
        const int ka = a.number > 0 ? a.number : std::numeric_limits<int>::max();
        const int kb = b.number > 0 ? b.number : std::numeric_limits<int>::max();
        return ka < kb;
    });
    for (const Numbered& n : found) {
        // Duplicates are found after sorting; the error reports the ElementType's line because
        // Numbered keeps no column line.
        if (s.byKey.contains(n.key))
            failLine(type->line, QStringLiteral("列名“%1”重复").arg(n.key));
        s.byKey.insert(n.key, int(s.columns.size()));
        s.columns.append(n.column);
    }
    return s;
}

// ---- reading: values -------------------------------------------------------

std::optional<QDateTime> parseDateTime(const QString& text) {
    // Accepts "YYYY-M-D", optionally followed by 'T' or a space and "H:MM" with optional seconds
    // and up to nine fraction digits; a time zone suffix or any other text gives nullopt.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T "
                       "](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is padded and cut to three digits: ".5" gives 500 ms, ".1234567" gives 123,
    // none gives 0; missing time parts capture as empty and read as 0.
    const int ms = (m.captured(7) + QStringLiteral("000")).left(3).toInt();
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // Out-of-range fields such as month 13 or hour 24 are refused here.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

std::optional<QTime> parseTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int ms = (m.captured(4) + QStringLiteral("000")).left(3).toInt();
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

std::optional<QVariant> parseBinary(const QString& text) {
    // Whitespace anywhere is skipped, so line-broken hex is accepted; any other non-hex character
    // rejects the whole value. Empty text gives an empty byte array, not nullopt.
    QByteArray hex;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (!isxdigit(c.unicode()) || c.unicode() > 127)
            return std::nullopt;
        hex += char(c.unicode());
    }
    // An odd digit count is read as if a leading zero were missing.
    if (hex.size() % 2)
        hex.prepend('0');
    // With that padding "abc" reads as "0abc", the bytes 0x0A and 0xBC.
    return QVariant(QByteArray::fromHex(hex));
}

// nullopt means the text is not valid for the column's type, which apply turns into an error.
// Numbers, flags and dates are read from trimmed text; strings and other unlisted types keep the
// text untouched.
std::optional<QVariant> parseValue(const Column& c, const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    if (isInteger(c.type)) {
        // Only ui8 is read unsigned, so values above the qlonglong maximum survive; every other
        // integer type goes through toLongLong.
        if (c.type == Type::UnsignedBigInt) {
            const qulonglong u = t.toULongLong(&ok);
            return ok ? std::optional<QVariant>(QVariant(u)) : std::nullopt;
        }
        const qlonglong v = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    if (isNumberKind(c.type)) {
        const double v = t.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    switch (c.type) {
    case Type::Boolean:
        if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" || t == u"-1")
            return QVariant(true);
        if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0")
            return QVariant(false);
        return std::nullopt;
    case Type::Date:
    case Type::DBTimeStamp:
    case Type::FileTime:
        if (const auto dt = parseDateTime(t))
            return QVariant(*dt);
        return std::nullopt;
    // Accepts a full date-time text too and keeps only its date.
    case Type::DBDate:
        if (const auto dt = parseDateTime(t))
            return QVariant(dt->date());
        return std::nullopt;
    case Type::DBTime:
        if (const auto tm = parseTime(t))
            return QVariant(*tm);
        return std::nullopt;
    case Type::Binary:
        return parseBinary(text);
    default:
        // String, Guid and any other type keep the attribute text exactly as written, spaces
        // included.
        return QVariant(text);
    }
}

// ---- reading: rows ---------------------------------------------------------

struct RowReader {
    // Both members are references: a RowReader must not outlive them, and read appends straight
    // into the caller's list.
    const Schema& schema;
    QList<QVariantList>& rows;

    // Matches elements in the row namespace whose local name is the schema's ElementType name,
    // "row" unless the schema says otherwise.
    bool isRow(const Element& e) const { return e.is(RowUri, schema.rowName); }

    // Takes the row's values over `values`: a missing attribute keeps what
    // is there; rs:forcenull names columns that were set to NULL.
    void apply(const Element& row, QVariantList& values) const {
        for (const auto& a : row.attributes) {
            if (!a.uri.isEmpty())
                continue;
            const int i = schema.byKey.value(a.local, -1);
            if (i < 0)
                continue; // ADO ignores attributes the schema does not name
            const auto v = parseValue(schema.columns[i], a.value);
            if (!v)
                failLine(row.line, QStringLiteral("列“%1”的值“%2”不是有效的数据")
                                       .arg(schema.columns[i].name, a.value.left(40)));
            // Each value replaces the one at its index; columns the row does not mention keep
            // their previous value, null for a fresh row.
            values[i] = *v;
        }
        // forcenull is applied after the values, so a column both given and force-nulled in the
        // same row ends up null.
        if (const QString* force = row.attribute(RowsetUri, u"forcenull"))
            for (const QString& name : force->split(u' ', Qt::SkipEmptyParts)) {
                int i = schema.byKey.value(name, -1);
                // A forcenull name is tried first as a row key, then as a column's real name;
                // names matching neither are ignored.
                for (int j = 0; i < 0 && j < schema.columns.size(); ++j)
                    if (schema.columns[j].name == name)
                        i = j;
                if (i >= 0)
                    values[i] = QVariant();
            }
    }

    QVariantList empty() const {
        QVariantList v;
        v.resize(schema.columns.size());
        return v;
    }

    // Original rows are laid down first and the changed row over them, so attributes the change
    // omits keep their original values. With several changed rows only the last counts, and an
    // update holding no rows still adds an all-null row.
    void readUpdate(const Element& update) const {
        QVariantList values = empty();
        const Element* changed = nullptr;
        for (const Element& child : update.children) {
            if (child.is(RowsetUri, u"original")) {
                for (const Element& r : child.children)
                    if (isRow(r))
                        apply(r, values);
            } else if (isRow(child)) {
                changed = &child;
            }
        }
        if (changed)
            apply(*changed, values);
        rows.append(values);
    }

    // Plain and updated rows are appended in document order; inserted rows are held back and
    // appended after all of them, wherever they sit in the file.
    void read(const Element& data) const {
        QList<QVariantList> inserted;
        for (const Element& child : data.children) {
            if (isRow(child)) {
                QVariantList values = empty();
                apply(child, values);
                rows.append(values);
            } else if (child.is(RowsetUri, u"update")) {
                readUpdate(child);
            } else if (child.is(RowsetUri, u"insert")) {
                for (const Element& r : child.children)
                    if (isRow(r)) {
                        QVariantList values = empty();
                        apply(r, values);
                        inserted.append(values);
                    }
            }
            // Deleted rows are not part of the recordset any more.
        }
        rows.append(inserted);
    }
};

} // namespace

RowsetXml RowsetXmlReader::read(const QByteArray& bytes) {
    const Element root = RowsetXmlParser::parse(decode(bytes));
    const Element* schema = nullptr;
    const Element* data = nullptr;
    // Only the first schema and the first data element among the root's children count; the root's
    // own name is not checked.
    for (const Element& child : root.children) {
        if (!schema && child.is(SchemaUri, u"Schema"))
            schema = &child;
        else if (!data && child.is(RowsetUri, u"data"))
            data = &child;
    }
    if (!schema || !data)
        failLine(root.line, QStringLiteral("不是 ADO 记录集文件（缺少架构或数据部分）"));

    const Schema s = readSchema(*schema);
    RowsetXml result;
    result.columns = s.columns;
    RowReader{s, result.rows}.read(*data);
    return result;
}
