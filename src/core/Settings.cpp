/*
 * Reads and writes settings in three stores: table ComSys by name, table ppPgSets by code and
 * flag, and ini files through IniFile. Writes to either table replace the row by deleting it and
 * then inserting it. A read of ComSys falls back to its default on any AppError, while ReadPgSet
 * lets errors through.
 */
#include "core/Settings.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/IniFile.h"
#include "core/SqlSavepoint.h"

QString ReadComSys(const QString& name, const QString& defaultValue) {
    // A settings table that a failed upgrade left missing or damaged must
    // not stop the program: every setting has its default.
    try {
        QSqlQuery q =
            OpenQuery(QStringLiteral("select ParVal from ComSys where ParName = ?"), {name});
        if (!q.next())
            return defaultValue;
        // A row whose value is NULL gives an empty string, not the default; only a missing row
        // gives the default.
        return q.value(0).isNull() ? QString() : q.value(0).toString();
    } catch (const AppError&) {
        return defaultValue;
    }
}

void WriteComSys(const QString& name, const QString& value, const QString& defaultValue) {
    // A blank or whitespace-only value stores the default instead.
    const QString stored = value.trimmed().isEmpty() ? defaultValue : value;
    // The delete and the insert share one savepoint, which is committed only after both have run.
    SqlSavepoint transaction;
    ExecSQLParams(QStringLiteral("delete from ComSys where ParName=?"), {name});
    ExecSQLParams(QStringLiteral("insert into ComSys(ParName,ParVal)values(?,?)"), {name, stored});
    transaction.commit();
}

QString ReadPgSet(const QString& code, const QString& flag, const QString& defaultValue) {
    QSqlQuery q =
        OpenQuery(QStringLiteral("select FValue from ppPgSets where FCode=:FCode and FFlag=:FFlag"),
                  {code, flag});
    if (!q.next())
        return defaultValue;
    return q.value(0).toString();
}

void WritePgSet(const QString& code, const QString& flag, const QString& value) {
    // Code and flag are stored in upper case, and each statement gets a 60-second timeout.
    const QString c = code.toUpper();
    const QString f = flag.toUpper();
    constexpr int timeoutSeconds = 60;
    ExecSQLParams(QStringLiteral("delete from pppgsets where FCode=:FCode and FFlag=:FFlag"),
                  {c, f}, timeoutSeconds);
    ExecSQLParams(
        QStringLiteral("Insert Into ppPgSets(FCode,FFlag,FValue)values(:FCode,:FFlag,:FValue)"),
        {c, f, value}, timeoutSeconds);
}

QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue) {
    IniFile ini(file);
    ini.load();
    return ini.value(section, key, defaultValue);
}

void WriteIniStrings(const QString& file, const QString& section, const QStringList& keys,
                     const QStringList& values) {
    // A count mismatch throws before the file is read or written.
    if (keys.size() != values.size())
        throw AppError(QStringLiteral("标识符与与值的个数不一致！"));
    IniFile ini(file);
    ini.load();
    for (qsizetype i = 0; i < keys.size(); ++i)
        ini.setValue(section, keys[i], values[i]);
    // Keys not named keep their values because the whole file is loaded, changed and saved back; a
    // failed save throws with the file's path.
    if (!ini.save())
        throw AppError(QStringLiteral("无法写入文件“%1”！").arg(file));
}

QString FormIniFileName(const QString& className) {
    // No separator is inserted between ConfigDir and the name.
    return ConfigDir + className + QStringLiteral(".ini");
}
