/*
 * Turns a RowsetXml into the bytes of an ADO-style persisted recordset. The output is a fixed
 * header declaring the s, dt, rs and z prefixes, a schema with one AttributeType per column, then
 * one self-closed z:row per row. rowNames fixes each column's attribute name once so that schema
 * and rows agree. valueText formats each value by column type, and writeTag lays out every start
 * tag with ADO's wrapping. A null value, or one its column's type cannot show, is left out of its
 * row, so the reader sees null.
 */
#include "core/RowsetXmlWriter.h"

#include "core/DataRoutines.h"
#include "core/RowsetXmlTypes.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Type = RowsetXml::Type;
using Column = RowsetXml::Column;
using namespace RowsetXmlTypes;

// ADO starts a continuation line before an attribute once a line is longer.
constexpr int kWrapAfter = 107;

// ---- writing ---------------------------------------------------------------

QByteArray escaped(const QString& text) {
    // Quotes of both kinds become character references, so any value fits in the single-quoted
    // attributes writeTag emits.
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
    // So "a", U+0001, "b" is written "ab"; the result is UTF-8.
    return out.toUtf8();
}

// General format with `digits` significant digits and trailing zeros dropped; toUpper makes the
// exponent "E", so 1e20 gives "1E+20" and 0.1 at 17 digits "0.10000000000000001".
QByteArray doubleText(double v, int digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return QByteArray(buf, r.ptr - buf).toUpper();
}

// Eight significant digits of the float, so 0.1f prints as "0.1".
QByteArray floatText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 8);
    return QByteArray(buf, r.ptr - buf).toUpper();
}

// Fixed-point text with `decimals` places; trailing zeros dropped unless
// `keepZeros`; no zero before the point when `bareFraction`.
QByteArray decimalText(double v, int decimals, bool keepZeros, bool bareFraction) {
    // Currency 12.5 at 4 places gives "12.5000", stripped to "12.5"; Numeric at scale 2 keeps
    // zeros and turns 0.5 into "0.50", then ".50". -0.00001 at 4 places strips to "-0" and becomes
    // "0".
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

// A QDateTime is used as is and a QDate as its start of day; anything else is read from its
// trimmed text by StrToDateTimeDef, and an invalid result leaves the value out.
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
    // Numeric text is true when non-zero, so "-1" and "2" are true; other text is true only when
    // it starts with T or Y in any case, so "Yes" is true while "" and "No" are false.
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
    // Text such as "3.7" fails toLongLong, is read as a double and truncated to 3; non-finite
    // doubles and those beyond about ±9.2e18 are refused.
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
    // Types up to ui4 are range-checked, so 200 in a TinyInt column is left out; BigInt has no
    // check, and UnsignedBigInt refuses only negatives.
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
        // Currency always rounds to four places, Numeric keeps its scale's zeros without a leading
        // zero, and Decimal rounds to its scale, at least 0.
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
        // A QTime is used directly; other values go through dateTimeOf and keep only the time, the
        // format dropping milliseconds.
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
        // Timestamp and FileTime columns add a nine-digit fraction when there are milliseconds, so
        // 250 ms gives ".250000000"; Date columns never do.
        QByteArray s = dt->toString(u"yyyy-MM-ddTHH:mm:ss").toLatin1();
        // Access dates have whole seconds; a timestamp shows nanoseconds.
        if (c.type != Type::Date && dt->time().msec())
            s += '.' + QByteArray::number(dt->time().msec() * 1000000).rightJustified(9, '0');
        return s;
    }
    case Type::Guid: {
        // Text QUuid cannot read gives a null id and the value is left out; valid ids are written
        // upper case in braces.
        const QUuid id(v.toString());
        return id.isNull()
                   ? std::nullopt
                   : std::optional<QByteArray>(id.toString(QUuid::WithBraces).toUpper().toLatin1());
    }
    case Type::Binary:
        // Bytes are written as lowercase hex; any other value is hexed from its UTF-8 text.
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
    // count tracks the line's length with each indent tab as one byte; "<z:row" at depth 1 starts
    // it at 7.
    const QByteArray indent(depth, '\t');
    out += indent;
    out += '<';
    out += tag;
    qsizetype count = depth + 1 + qsizetype(qstrlen(tag));
    for (qsizetype i = 0; i < attrs.size(); ++i) {
        const QByteArray piece = attrs[i].name + "='" + attrs[i].value + '\'';
        // The first attribute always stays on the tag's line; a later one wraps only once the line
        // exceeds kWrapAfter, onto `continuation` tabs and a space, and the count restarts at the
        // piece alone.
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
        // A raw line feed inside a piece restarts the length count after it.
        const qsizetype lf = piece.lastIndexOf('\n');
        if (lf >= 0)
            count = piece.size() - lf - 1;
    }
    out += close ? "/>\r\n" : ">\r\n";
}

// A name must start with a letter or underscore and hold only letters, digits and underscores, in
// Unicode terms.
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
        // Names compare without case, so columns "id", "Id", "a b" become "id", "c1", "c2".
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
    // rs:name appears only when the row name differs from the real name, which is where readColumn
    // recovers it.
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

    // Length comes from the column, else the type's size; a zero size gives the long sizes for
    // long columns or 255 otherwise, so a plain String column gets 255 and an Integer one 4.
    qint64 length = c.maxLength > 0 ? c.maxLength : t.size;
    if (length <= 0)
        length = c.isLong ? (c.type == Type::Binary ? LongBinaryLength : MemoLength) : 255;
    QList<Attr> dt{{"dt:type", t.dtType}};
    if (*t.dbType)
        dt.append(Attr{"rs:dbtype", t.dbType});
    dt.append({"dt:maxLength", QByteArray::number(length)});
    const bool scaled = c.type == Type::Numeric || c.type == Type::Decimal;
    // Numeric, Decimal and DBTimeStamp write their scale and take precision from the column; other
    // types use the table's precision, and only a positive precision is written.
    if (scaled || c.type == Type::DBTimeStamp)
        dt.append({"rs:scale", QByteArray::number(c.scale)});
    const int precision = scaled || c.type == Type::DBTimeStamp ? c.precision : t.precision;
    if (precision > 0)
        dt.append({"rs:precision", QByteArray::number(precision)});
    // Long wins, so rs:long and rs:fixedlength never appear together.
    if (c.isLong)
        dt.append({"rs:long", yes});
    else if (t.fixed || c.fixedLength)
        dt.append({"rs:fixedlength", yes});
    writeTag(out, 3, 3, "s:datatype", dt, true);
    out += "\t\t</s:AttributeType>\r\n";
}

} // namespace

QByteArray RowsetXmlWriter::write(const RowsetXml& rowset) {
    QByteArray out;
    out += "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
           "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
           "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
           "\txmlns:z='#RowsetSchema'>\r\n"
           "<s:Schema id='RowsetSchema'>\r\n";
    // The row type is always named "row", which is also readSchema's default.
    writeTag(out, 1, 1, "s:ElementType",
             {{"name", "row"}, {"content", "eltOnly"}, {"rs:updatable", "true"}}, false);
    const QList<QByteArray> names = rowNames(rowset.columns);
    for (int i = 0; i < rowset.columns.size(); ++i)
        writeColumn(out, rowset.columns[i], i, names[i]);
    out += "\t\t<s:extends type='rs:rowbase'/>\r\n"
           "\t</s:ElementType>\r\n"
           "</s:Schema>\r\n"
           "<rs:data>\r\n";
    for (const QVariantList& row : rowset.rows) {
        QList<Attr> attrs;
        // row.value(i) gives an invalid QVariant past the row's end, so short rows just omit their
        // last columns; extra values are ignored.
        for (int i = 0; i < rowset.columns.size(); ++i)
            if (const auto text = valueText(rowset.columns[i], row.value(i)))
                attrs.append({names[i], *text});
        writeTag(out, 1, 2, "z:row", attrs, true);
    }
    out += "</rs:data>\r\n"
           "</xml>";
    return out;
}
