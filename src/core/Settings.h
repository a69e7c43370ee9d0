#pragma once

#include <QString>
#include <QStringList>

// Named parameters in table comsys.
QString ReadComSys(const QString& name, const QString& defaultValue = {});
void WriteComSys(const QString& name, const QString& value, const QString& defaultValue = {});

// Values keyed by code and flag in table pppgsets.
QString ReadPgSet(const QString& code, const QString& flag, const QString& defaultValue = {});
void WritePgSet(const QString& code, const QString& flag, const QString& value);

// Plain profile (ini) files, UTF-8. Sections and keys match without regard
// to case; lines the program does not touch are kept as they are; a read of
// a missing file creates nothing.
QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue = {});
void WriteIniStrings(const QString& file, const QString& section, const QStringList& keys,
                     const QStringList& values);
// ConfigDir + className + ".ini"
QString FormIniFileName(const QString& className);
