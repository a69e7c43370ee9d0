#include "core/RowsetXml.h"

#include "core/DataRoutines.h"
#include "core/FileWriteError.h"
#include "core/RowsetXmlParser.h"
#include "core/SqlDialect.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Type = RowsetXml::Type;
using Column = RowsetXml::Column;
using Element = RowsetXmlParser::Element;

const QString kSchemaUri = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kTypeUri = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kRowsetUri = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kRowUri = QStringLiteral("#RowsetSchema");

// Access memo and OLE object columns report these sizes.
constexpr qint64 kMemoLength = 536870910;
constexpr qint64 kLongBinaryLength = 1073741823;
// ADO starts a continuation line before an attribute once a line is longer.
constexpr int kWrapAfter = 107;

// How each type is named and sized in the schema. `precision` is what a
// database provider reports for it (0: not written).
struct TypeInfo {
    Type type;
    const char* dtType;
    const char* dbType;
    qint64 size;
    int precision;
    bool fixed;
};

constexpr TypeInfo kTypes[] = {
    {Type::TinyInt, "i1", "", 1, 3, true},
    {Type::UnsignedTinyInt, "ui1", "", 1, 3, true},
    {Type::SmallInt, "i2", "", 2, 5, true},
    {Type::UnsignedSmallInt, "ui2", "", 2, 5, true},
    {Type::Integer, "int", "", 4, 10, true},
    {Type::UnsignedInt, "ui4", "", 4, 10, true},
    {Type::BigInt, "i8", "", 8, 19, true},
    {Type::UnsignedBigInt, "ui8", "", 8, 20, true},
    {Type::Single, "r4", "", 4, 7, true},
    {Type::Double, "float", "", 8, 15, true},
    {Type::Currency, "number", "currency", 8, 19, true},
    {Type::Numeric, "number", "numeric", 19, 0, true},
    {Type::Decimal, "number", "decimal", 16, 0, true},
    {Type::Boolean, "boolean", "", 2, 0, true},
    {Type::Date, "dateTime", "variantdate", 16, 0, true},
    {Type::DBDate, "date", "", 6, 0, true},
    {Type::DBTime, "time", "", 6, 0, true},
    {Type::DBTimeStamp, "dateTime", "timestamp", 16, 0, true},
    {Type::FileTime, "dateTime", "filetime", 16, 0, true},
    {Type::Guid, "uuid", "", 16, 0, true},
    {Type::String, "string", "", 0, 0, false},
    {Type::Binary, "bin.hex", "", 0, 0, false},
};

const TypeInfo& info(Type t) {
    for (const TypeInfo& i : kTypes)
        if (i.type == t)
            return i;
    return kTypes[std::size(kTypes) - 2];
}

bool isInteger(Type t) {
    return t <= Type::UnsignedBigInt;
}

bool isNumberKind(Type t) {
    return t == Type::Single || t == Type::Double || t == Type::Currency || t == Type::Numeric ||
           t == Type::Decimal;
}

[[noreturn]] void failLine(int line, const QString& what) {
    throw RowsetXml::Error(QStringLiteral("第%1行：%2").arg(line).arg(what));
}

// ---- reading: bytes to text ----------------------------------------------

QString decode(const QByteArray& bytes) {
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
    QStringDecoder decoder(enc, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw RowsetXml::Error(QStringLiteral("文件的字符编码不是 UTF-8 或 UTF-16"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// ---- reading: schema -------------------------------------------------------

bool flagValue(const QString* v) {
    if (!v)
        return false;
    const QString t = v->trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" || t == u"-1";
}

Type typeFrom(const QString& dtType, const QString& dbType) {
    const QString dt = dtType.trimmed().toLower();
    const QString db = dbType.trimmed().toLower();
    if (dt.isEmpty() || dt == u"string" || dt == u"char")
        return Type::String;
    if (dt == u"i4")
        return Type::Integer;
    if (dt == u"r8")
        return Type::Double;
    if (dt == u"number" || dt == u"datetime") {
        for (const TypeInfo& i : kTypes)
            if (QLatin1StringView(i.dtType).compare(dt, Qt::CaseInsensitive) == 0 &&
                QLatin1StringView(i.dbType) == db)
                return i.type;
        if (db == u"varnumeric")
            return Type::Numeric;
        return dt == u"number" ? Type::Numeric : Type::Date;
    }
    for (const TypeInfo& i : kTypes)
        if (QLatin1StringView(i.dtType).compare(dt, Qt::CaseInsensitive) == 0)
            return i.type;
    // A type this reader does not know keeps its text.
    return Type::String;
}

// Reads one s:AttributeType; `key` receives the name the rows use.
Column readColumn(const Element& at, QString& key, int& number) {
    const QString* name = at.attribute(u"", u"name");
    if (!name || name->isEmpty())
        failLine(at.line, QStringLiteral("列定义缺少名称"));
    key = *name;
    Column c;
    const QString* real = at.attribute(kRowsetUri, u"name");
    c.name = real ? *real : *name;
    const QString* num = at.attribute(kRowsetUri, u"number");
    number = num ? num->trimmed().toInt() : 0;
    c.nullable = flagValue(at.attribute(kRowsetUri, u"nullable"));
    c.keyColumn = flagValue(at.attribute(kRowsetUri, u"keycolumn"));
    c.autoIncrement = flagValue(at.attribute(kRowsetUri, u"autoincrement"));
    c.hidden = flagValue(at.attribute(kRowsetUri, u"hidden"));
    if (const QString* t = at.attribute(kRowsetUri, u"basetable"))
        c.baseTable = *t;
    if (const QString* t = at.attribute(kRowsetUri, u"basecolumn"))
        c.baseColumn = *t;

    // The type sits on s:datatype, or directly on the column.
    const Element* dt = &at;
    for (const Element& child : at.children)
        if (child.is(kSchemaUri, u"datatype"))
            dt = &child;
    const QString* dtType = dt->attribute(kTypeUri, u"type");
    const QString* dbType = dt->attribute(kRowsetUri, u"dbtype");
    c.type = typeFrom(dtType ? *dtType : QString(), dbType ? *dbType : QString());
    if (const QString* len = dt->attribute(kTypeUri, u"maxLength"))
        c.maxLength = len->trimmed().toLongLong();
    if (const QString* p = dt->attribute(kRowsetUri, u"precision"))
        c.precision = p->trimmed().toInt();
    if (const QString* s = dt->attribute(kRowsetUri, u"scale"))
        c.scale = s->trimmed().toInt();
    c.isLong = flagValue(dt->attribute(kRowsetUri, u"long"));
    c.fixedLength = flagValue(dt->attribute(kRowsetUri, u"fixedlength"));
    return c;
}

struct Schema {
    QString rowName = QStringLiteral("row");
    QList<Column> columns;
    QHash<QString, int> byKey; // the names the rows use
};

Schema readSchema(const Element& schema) {
    const Element* type = nullptr;
    QHash<QString, const Element*> shared; // s:AttributeType declared beside it
    for (const Element& child : schema.children) {
        if (child.is(kSchemaUri, u"ElementType") && !type)
            type = &child;
        else if (child.is(kSchemaUri, u"AttributeType"))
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
        if (child.is(kSchemaUri, u"AttributeType")) {
            at = &child;
        } else if (child.is(kSchemaUri, u"attribute")) {
            const QString* ref = child.attribute(u"", u"type");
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
        const int ka = a.number > 0 ? a.number : std::numeric_limits<int>::max();
        const int kb = b.number > 0 ? b.number : std::numeric_limits<int>::max();
        return ka < kb;
    });
    for (const Numbered& n : found) {
        if (s.byKey.contains(n.key))
            failLine(type->line, QStringLiteral("列名“%1”重复").arg(n.key));
        s.byKey.insert(n.key, int(s.columns.size()));
        s.columns.append(n.column);
    }
    return s;
}

// ---- reading: values -------------------------------------------------------

std::optional<QDateTime> parseDateTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T "
                       "](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int ms = (m.captured(7) + QStringLiteral("000")).left(3).toInt();
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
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
    return QVariant(QByteArray::fromHex(hex));
}

std::optional<QVariant> parseValue(const Column& c, const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    if (isInteger(c.type)) {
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
        return QVariant(text);
    }
}

// ---- reading: rows ---------------------------------------------------------

struct RowReader {
    const Schema& schema;
    QList<QVariantList>& rows;

    bool isRow(const Element& e) const { return e.is(kRowUri, schema.rowName); }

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
            values[i] = *v;
        }
        if (const QString* force = row.attribute(kRowsetUri, u"forcenull"))
            for (const QString& name : force->split(u' ', Qt::SkipEmptyParts)) {
                int i = schema.byKey.value(name, -1);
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

    void readUpdate(const Element& update) const {
        QVariantList values = empty();
        const Element* changed = nullptr;
        for (const Element& child : update.children) {
            if (child.is(kRowsetUri, u"original")) {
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

    void read(const Element& data) const {
        QList<QVariantList> inserted;
        for (const Element& child : data.children) {
            if (isRow(child)) {
                QVariantList values = empty();
                apply(child, values);
                rows.append(values);
            } else if (child.is(kRowsetUri, u"update")) {
                readUpdate(child);
            } else if (child.is(kRowsetUri, u"insert")) {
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

// ---- writing ---------------------------------------------------------------

QByteArray escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\'':
            out += QLatin1StringView("&#x27;");
            break;
        case '"':
            out += QLatin1StringView("&#x22;");
            break;
        case '&':
            out += QLatin1StringView("&#x26;");
            break;
        case '<':
            out += QLatin1StringView("&#x3c;");
            break;
        case '>':
            out += QLatin1StringView("&#x3e;");
            break;
        // ADO writes these raw, and every XML parser (MSXML too) turns raw
        // ones into spaces: references bring them back as they were.
        case '\t':
            out += QLatin1StringView("&#x9;");
            break;
        case '\r':
            out += QLatin1StringView("&#xd;");
            break;
        case '\n':
            out += QLatin1StringView("&#xa;");
            break;
        default:
            // No other control character can be carried by XML at all.
            if (c.unicode() >= 0x20)
                out += c;
        }
    }
    return out.toUtf8();
}

QByteArray doubleText(double v, int digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return QByteArray(buf, r.ptr - buf).toUpper();
}

QByteArray floatText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 8);
    return QByteArray(buf, r.ptr - buf).toUpper();
}

// Fixed-point text with `decimals` places; trailing zeros dropped unless
// `keepZeros`; no zero before the point when `bareFraction`.
QByteArray decimalText(double v, int decimals, bool keepZeros, bool bareFraction) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    QByteArray s(buf, r.ptr - buf);
    if (!keepZeros && s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    if (s == "-0" || s.isEmpty())
        s = "0";
    if (bareFraction) {
        if (s.startsWith("0."))
            s.remove(0, 1);
        else if (s.startsWith("-0."))
            s.remove(1, 1);
    }
    return s;
}

std::optional<QDateTime> dateTimeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // Dates are stored as text; the process formats and ISO both read.
    const QDateTime dt = StrToDateTimeDef(v.toString().trimmed());
    return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
}

// Booleans come as bool, as numbers (Access stores -1) or as flag text.
bool truthOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    return t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive);
}

std::optional<QByteArray> integerText(Type t, const QVariant& v) {
    bool ok = false;
    qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        n = qlonglong(d);
    }
    static const QHash<int, std::pair<qlonglong, qlonglong>> ranges{
        {int(Type::TinyInt), {-128, 127}},
        {int(Type::UnsignedTinyInt), {0, 255}},
        {int(Type::SmallInt), {-32768, 32767}},
        {int(Type::UnsignedSmallInt), {0, 65535}},
        {int(Type::Integer), {-2147483648LL, 2147483647LL}},
        {int(Type::UnsignedInt), {0, 4294967295LL}},
    };
    const auto range = ranges.find(int(t));
    if (range != ranges.end() && (n < range->first || n > range->second))
        return std::nullopt;
    if (t == Type::UnsignedBigInt && n < 0)
        return std::nullopt;
    return QByteArray::number(n);
}

std::optional<QByteArray> valueText(const Column& c, const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (isInteger(c.type))
        return integerText(c.type, v);
    bool ok = true;
    if (isNumberKind(c.type)) {
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        switch (c.type) {
        case Type::Single:
            return floatText(float(d));
        case Type::Double:
            return doubleText(d, 17);
        case Type::Currency:
            return decimalText(d, 4, false, false);
        case Type::Numeric:
            return decimalText(d, c.scale, true, true);
        default:
            return decimalText(d, std::max(c.scale, 0), false, false);
        }
    }
    switch (c.type) {
    case Type::Boolean:
        return QByteArray(truthOf(v) ? "True" : "False");
    case Type::DBTime: {
        const QTime tm = v.typeId() == QMetaType::QTime
                             ? v.toTime()
                             : dateTimeOf(v).value_or(QDateTime()).time();
        if (!tm.isValid())
            return std::nullopt;
        return tm.toString(u"HH:mm:ss").toLatin1();
    }
    case Type::DBDate:
    case Type::Date:
    case Type::DBTimeStamp:
    case Type::FileTime: {
        const auto dt = dateTimeOf(v);
        if (!dt)
            return std::nullopt;
        if (c.type == Type::DBDate)
            return dt->date().toString(u"yyyy-MM-dd").toLatin1();
        QByteArray s = dt->toString(u"yyyy-MM-ddTHH:mm:ss").toLatin1();
        // Access dates have whole seconds; a timestamp shows nanoseconds.
        if (c.type != Type::Date && dt->time().msec())
            s += '.' + QByteArray::number(dt->time().msec() * 1000000).rightJustified(9, '0');
        return s;
    }
    case Type::Guid: {
        const QUuid id(v.toString());
        return id.isNull()
                   ? std::nullopt
                   : std::optional<QByteArray>(id.toString(QUuid::WithBraces).toUpper().toLatin1());
    }
    case Type::Binary:
        return (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8())
            .toHex();
    default:
        return escaped(v.toString());
    }
}

// Writes a start tag as ADO lays it out: the first attribute on the tag's
// line, each further one on a continuation line once the line is longer
// than kWrapAfter bytes.
struct Attr {
    QByteArray name;
    QByteArray value; // escaped
};

void writeTag(QByteArray& out, int depth, int continuation, const char* tag,
              const QList<Attr>& attrs, bool close) {
    const QByteArray indent(depth, '\t');
    out += indent;
    out += '<';
    out += tag;
    qsizetype count = depth + 1 + qsizetype(qstrlen(tag));
    for (qsizetype i = 0; i < attrs.size(); ++i) {
        const QByteArray piece = attrs[i].name + "='" + attrs[i].value + '\'';
        if (i > 0 && count > kWrapAfter) {
            out += "\r\n";
            out += QByteArray(continuation, '\t');
            out += ' ';
            count = piece.size();
        } else {
            out += ' ';
            count += 1 + piece.size();
        }
        out += piece;
        const qsizetype lf = piece.lastIndexOf('\n');
        if (lf >= 0)
            count = piece.size() - lf - 1;
    }
    out += close ? "/>\r\n" : ">\r\n";
}

bool usableName(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

// The names the rows use: the field name where it is a plain name met once,
// else "c" + its index, as ADO does.
QList<QByteArray> rowNames(const QList<Column>& columns) {
    QList<QByteArray> names;
    QSet<QString> seen;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& n = columns[i].name;
        const bool plain = usableName(n) && !seen.contains(n.toLower());
        seen.insert(n.toLower());
        names.append(plain ? n.toUtf8() : "c" + QByteArray::number(i));
    }
    return names;
}

void writeColumn(QByteArray& out, const Column& c, int index, const QByteArray& rowName) {
    const TypeInfo& t = info(c.type);
    const QByteArray yes("true");
    QList<Attr> attrs{{"name", rowName}};
    if (rowName != c.name.toUtf8())
        attrs.append({"rs:name", escaped(c.name)});
    attrs.append({"rs:number", QByteArray::number(index + 1)});
    if (c.nullable)
        attrs.append({"rs:nullable", yes});
    attrs.append({"rs:maydefer", yes});
    attrs.append({"rs:writeunknown", yes});
    if (!c.baseTable.isEmpty())
        attrs.append({"rs:basetable", escaped(c.baseTable)});
    if (!c.baseColumn.isEmpty())
        attrs.append({"rs:basecolumn", escaped(c.baseColumn)});
    if (c.keyColumn)
        attrs.append({"rs:keycolumn", yes});
    if (c.hidden)
        attrs.append({"rs:hidden", yes});
    if (c.autoIncrement)
        attrs.append({"rs:autoincrement", yes});
    writeTag(out, 2, 3, "s:AttributeType", attrs, false);

    qint64 length = c.maxLength > 0 ? c.maxLength : t.size;
    if (length <= 0)
        length = c.isLong ? (c.type == Type::Binary ? kLongBinaryLength : kMemoLength) : 255;
    QList<Attr> dt{{"dt:type", t.dtType}};
    if (*t.dbType)
        dt.append(Attr{"rs:dbtype", t.dbType});
    dt.append({"dt:maxLength", QByteArray::number(length)});
    const bool scaled = c.type == Type::Numeric || c.type == Type::Decimal;
    if (scaled || c.type == Type::DBTimeStamp)
        dt.append({"rs:scale", QByteArray::number(c.scale)});
    const int precision = scaled || c.type == Type::DBTimeStamp ? c.precision : t.precision;
    if (precision > 0)
        dt.append({"rs:precision", QByteArray::number(precision)});
    if (c.isLong)
        dt.append({"rs:long", yes});
    else if (t.fixed || c.fixedLength)
        dt.append({"rs:fixedlength", yes});
    writeTag(out, 3, 3, "s:datatype", dt, true);
    out += "\t\t</s:AttributeType>\r\n";
}

} // namespace

int RowsetXml::indexOf(const QString& name) const {
    int hidden = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!columns[i].hidden)
            return i;
        if (hidden < 0)
            hidden = i;
    }
    return hidden;
}

QVariant RowsetXml::value(int row, const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? QVariant() : rows.at(row).value(i);
}

QByteArray RowsetXml::toXml() const {
    QByteArray out;
    out += "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
           "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
           "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
           "\txmlns:z='#RowsetSchema'>\r\n"
           "<s:Schema id='RowsetSchema'>\r\n";
    writeTag(out, 1, 1, "s:ElementType",
             {{"name", "row"}, {"content", "eltOnly"}, {"rs:updatable", "true"}}, false);
    const QList<QByteArray> names = rowNames(columns);
    for (int i = 0; i < columns.size(); ++i)
        writeColumn(out, columns[i], i, names[i]);
    out += "\t\t<s:extends type='rs:rowbase'/>\r\n"
           "\t</s:ElementType>\r\n"
           "</s:Schema>\r\n"
           "<rs:data>\r\n";
    for (const QVariantList& row : rows) {
        QList<Attr> attrs;
        for (int i = 0; i < columns.size(); ++i)
            if (const auto text = valueText(columns[i], row.value(i)))
                attrs.append({names[i], *text});
        writeTag(out, 1, 2, "z:row", attrs, true);
    }
    out += "</rs:data>\r\n"
           "</xml>";
    return out;
}

void RowsetXml::writeFile(const QString& path) const {
    QSaveFile file(path);
    const QByteArray bytes = toXml();
    // commit() would put a file cut short by a full disk at its name: the
    // bytes still buffered are written out, and checked, first.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw AppError(FileWriteErrorText(path, file));
}

RowsetXml RowsetXml::fromXml(const QByteArray& bytes) {
    const Element root = RowsetXmlParser::parse(decode(bytes));
    const Element* schema = nullptr;
    const Element* data = nullptr;
    for (const Element& child : root.children) {
        if (!schema && child.is(kSchemaUri, u"Schema"))
            schema = &child;
        else if (!data && child.is(kRowsetUri, u"data"))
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

RowsetXml RowsetXml::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件：%1").arg(file.errorString()));
    return fromXml(file.readAll());
}

RowsetXml::Column RowsetXml::jetColumn(const QString& table, const QString& definitionItem) {
    const SqlDialect::ColumnItem item = SqlDialect::parseColumn(definitionItem);
    Column c;
    c.name = item.name;
    c.baseTable = table;
    c.baseColumn = item.name;
    c.nullable = !item.notNull;
    if (item.type == u"counter") {
        c.type = Type::Integer;
        c.keyColumn = true;
        c.autoIncrement = true;
    } else if (item.type == u"varchar") {
        c.type = Type::String;
        c.maxLength = item.size;
    } else if (item.type == u"memo") {
        c.type = Type::String;
        c.maxLength = kMemoLength;
        c.isLong = true;
    } else if (item.type == u"integer") {
        c.type = Type::Integer;
    } else if (item.type == u"smallint") {
        c.type = Type::SmallInt;
    } else if (item.type == u"byte") {
        c.type = Type::UnsignedTinyInt;
    } else if (item.type == u"datetime") {
        c.type = Type::Date;
    } else if (item.type == u"money") {
        c.type = Type::Currency;
    }
    return c;
}
