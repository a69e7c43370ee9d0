#pragma once

#include <QString>
#include <QStringList>

// The template exchange file (".tvf"): one template's element rows as a
// persisted ADO recordset, the form the Windows installations write and
// read. Thirty columns come first, in the order those installations expect;
// after them the columns they do not know (label suffix, vertical layout,
// follow-grid flag, barcode settings), which they ignore and we restore, so
// a template travels between our installations without losing anything.
class TemplateExchangeFile {
public:
    static inline const QString Extension = QStringLiteral(".tvf");

    // Every column written, in file order.
    static const QStringList& columns();
    // The columns an import cannot do without.
    static const QStringList& requiredColumns();

    // `path` with ".tvf" appended unless its lower-case form contains it.
    static QString withExtension(const QString& path);
    // The template name a file stands for: its name without folder, every
    // ".tvf" (any case) removed.
    static QString nameFromFile(const QString& path);

    // Said when a file is no recordset (RowsetXml::Error).
    static inline const QString Unreadable = QStringLiteral("文件格式不正确或已被破坏，无法导入！");
    // Told (caption "无数据") when there is nothing to export or import.
    static inline const QString NothingToExport = QStringLiteral("该种单据还没有设置格式！");
    static inline const QString NothingToImport = QStringLiteral("所选文件中没有打印格式数据！");

    // Writes the element rows of the template to `path`; false, writing
    // nothing, when it has none. AppError when the file cannot be written.
    static bool write(int templateId, const QString& path);

    // Stores the template of the file as a new one named `name` and returns
    // its ID, or 0 when the file holds no rows. Throws RowsetXml::Error when
    // the file is no recordset, AppError for a name in use ("该种格式名称已
    // 存在，请把文件更名后再导入！"), a name longer than 50 bytes or a file
    // without one of the needed columns, or one of more element rows than a
    // template may have (TemplateStore::MaxRows). Nothing is stored then.
    static int import(const QString& path, const QString& name);
};
