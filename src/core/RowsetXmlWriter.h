#pragma once

#include "core/RowsetXml.h"

#include <QByteArray>

// Writes a recordset byte for byte as ADO persists one opened on an Access
// table (see RowsetXml::toXml).
class RowsetXmlWriter {
public:
    static QByteArray write(const RowsetXml& rowset);
};
