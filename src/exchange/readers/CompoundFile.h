#pragma once

#include <QByteArray>
#include <QString>

// The OLE compound document container of Office 97-2003 files: enough of
// it to take one stream out by name.
class CompoundFile {
public:
    // Empty when the file is not a compound document, has no such stream or
    // its allocation chains are broken.
    static QByteArray stream(const QString& path, const QString& name);
};
