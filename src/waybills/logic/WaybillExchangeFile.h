#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// The waybill exchange file: waybills as a persisted ADO recordset with the
// working columns of the waybill list, as the Windows installations write
// and read it. Goods lines do not travel; company keys travel as they are.
class WaybillExchangeFile {
public:
    static inline const QString Unreadable = QStringLiteral(
        "文件格式不正确或已被破坏，无法导入！\r必须是从本软件中导出的文件才能被导入。");

    // "Tovenmark业务数据_" + date + minutes and seconds ("20261213" + "0509"
    // at 14:05:09), the name the save dialog proposes.
    static QString proposedFileName(const QDateTime& now);
    // `path` with ".xml" appended unless its lower-case form contains it.
    static QString withExtension(const QString& path);

    // Writes the waybills with these IDs, in this order (IDs of no waybill
    // are left out). AppError when the file cannot be written.
    static void write(const QString& path, const QList<qlonglong>& ids);
    // Every waybill ID in ID order.
    static QList<qlonglong> allIds();

    struct Result {
        int total = 0;    // records in the file
        int imported = 0; // the others were already stored
    };
    // Called before each record: `done` of `total`.
    using Progress = std::function<void(int done, int total)>;
    // Stores the file's waybills in expressList, in one transaction, leaving
    // out those whose number is already stored for the same company (for
    // any company when the file has no company column). Throws
    // RowsetXml::Error for a file that is no recordset, and AppError
    // ("导入时遇到错误,错误信息：\r" + reason) when storing fails; nothing
    // of the file is stored then.
    static Result import(const QString& path, const Progress& progress = {});
};
