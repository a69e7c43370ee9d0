/*
 * Maps each column type to how a schema names and sizes it. kTypes holds one entry per type, info
 * looks up an entry for writing, and typeFrom goes back from dt:type and rs:dbtype text to a type
 * when reading.
 */
#include "core/RowsetXmlTypes.h"

#include <iterator>

namespace RowsetXmlTypes {

using Type = RowsetXml::Type;

namespace {

// One line per type, in the order of RowsetXml::Type.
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

} // namespace

// Linear search; a type with no entry falls back to the second-to-last entry, String.
const TypeInfo& info(Type t) {
    for (const TypeInfo& i : kTypes)
        if (i.type == t)
            return i;
    return kTypes[std::size(kTypes) - 2];
}

// Relies on every integer type coming at or before UnsignedBigInt in RowsetXml::Type.
bool isInteger(Type t) {
    return t <= Type::UnsignedBigInt;
}

bool isNumberKind(Type t) {
    return t == Type::Single || t == Type::Double || t == Type::Currency || t == Type::Numeric ||
           t == Type::Decimal;
}

// Both names compare without regard to case; "i4" and "r8" are taken as other spellings of int and
// float.
Type typeFrom(const QString& dtType, const QString& dbType) {
    const QString dt = dtType.trimmed().toLower();
    const QString db = dbType.trimmed().toLower();
    if (dt.isEmpty() || dt == u"string" || dt == u"char")
        return Type::String;
    if (dt == u"i4")
        return Type::Integer;
    if (dt == u"r8")
        return Type::Double;
    // "number" and "dateTime" each name several types, so rs:dbtype picks one, e.g. dateTime with
    // timestamp gives DBTimeStamp; varnumeric gives Numeric, and an unmatched dbtype falls back to
    // Numeric or Date.
    if (dt == u"number" || dt == u"datetime") {
        for (const TypeInfo& i : kTypes)
            if (QLatin1StringView(i.dtType).compare(dt, Qt::CaseInsensitive) == 0 &&
                QLatin1StringView(i.dbType) == db)
                return i.type;
        if (db == u"varnumeric")
            return Type::Numeric;
        return dt == u"number" ? Type::Numeric : Type::Date;
    }
    // Otherwise the first entry with that dt:type wins.
    for (const TypeInfo& i : kTypes)
        if (QLatin1StringView(i.dtType).compare(dt, Qt::CaseInsensitive) == 0)
            return i.type;
    // A type this reader does not know keeps its text.
    return Type::String;
}

} // namespace RowsetXmlTypes
