#pragma once

#include "core/RowsetXml.h"

#include <QByteArray>

// Reads a persisted recordset: its schema, then its rows with pending
// updates applied and inserted rows last.
class RowsetXmlReader {
public:
    static RowsetXml read(const QByteArray& bytes);
};
