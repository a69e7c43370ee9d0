#pragma once

#include "core/RowsetXml.h"

// What the reader and the writer of persisted recordsets share: the XML
// name spaces and how each column type is named and sized in the schema.
namespace RowsetXmlTypes {

inline const QString SchemaUri = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
inline const QString TypeUri = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
inline const QString RowsetUri = QStringLiteral("urn:schemas-microsoft-com:rowset");
inline const QString RowUri = QStringLiteral("#RowsetSchema");

// Access memo and OLE object columns report these sizes.
constexpr qint64 MemoLength = 536870910;
constexpr qint64 LongBinaryLength = 1073741823;

// How a type is named and sized in the schema. `precision` is what a
// database provider reports for it (0: not written).
struct TypeInfo {
    RowsetXml::Type type;
    const char* dtType;
    const char* dbType;
    qint64 size;
    int precision;
    bool fixed;
};

const TypeInfo& info(RowsetXml::Type t);
// The type a schema names with dt:type and rs:dbtype; text for one unknown.
RowsetXml::Type typeFrom(const QString& dtType, const QString& dbType);
bool isInteger(RowsetXml::Type t);
bool isNumberKind(RowsetXml::Type t);

} // namespace RowsetXmlTypes
