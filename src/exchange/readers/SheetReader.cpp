/*
 * Chooses a reader from the file's extension and provides the entry points all readers share. open
 * checks the extension before checking that the file exists, so an unknown type is reported even
 * when the file is missing. readSheet rejects a file that has no sheets, resolves an empty sheet
 * name through defaultSheet, and checks any other name against the listed names before reading.
 */
#include "exchange/readers/SheetReader.h"

#include "core/AppError.h"
#include "exchange/readers/AccessReader.h"
#include "exchange/readers/ParadoxReader.h"
#include "exchange/readers/XlsReader.h"
#include "exchange/readers/XlsxReader.h"

#include <QFileInfo>

namespace {
enum class Kind { None, Xls, Xlsx, Access, Paradox };

// The suffix is the text after the last dot, lower-cased, so "A.XLS" gives Xls; a name with no dot
// gives None.
Kind kindOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xls"))
        return Kind::Xls;
    if (ext == QLatin1String("xlsx"))
        return Kind::Xlsx;
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb"))
        return Kind::Access;
    if (ext == QLatin1String("db"))
        return Kind::Paradox;
    return Kind::None;
}
} // namespace

bool SheetReader::isKnownFile(const QString& path) {
    return kindOf(path) != Kind::None;
}

std::unique_ptr<SheetReader> SheetReader::open(const QString& path) {
    const Kind kind = kindOf(path);
    if (kind == Kind::None)
        throw AppError(QStringLiteral("无法识别文件“%1”的类型。").arg(path));
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("文件“%1”不存在。").arg(path));
    switch (kind) {
    case Kind::Xls:
        return std::make_unique<XlsReader>(path);
    case Kind::Xlsx:
        return std::make_unique<XlsxReader>(path);
    case Kind::Access:
        return std::make_unique<AccessReader>(path);
    // Only Paradox reaches this branch, because None was rejected above.
    default:
        return std::make_unique<ParadoxReader>(path);
    }
}

SheetTable SheetReader::readSheet(const QString& path, const QString& sheet) {
    std::unique_ptr<SheetReader> reader = open(path);
    const QStringList names = reader->sheetNames();
    if (names.isEmpty())
        throw AppError(QStringLiteral("文件“%1”中没有数据表。").arg(path));
    if (sheet.isEmpty())
        return reader->read(reader->defaultSheet());
    if (!names.contains(sheet))
        throw AppError(noSuchSheet(sheet));
    return reader->read(sheet);
}

// The first visible sheet. If every sheet is hidden it falls back to the first sheet, and it gives
// an empty string when there are no sheets.
QString SheetReader::defaultSheet() const {
    const QStringList names = sheetNames();
    const QStringList hidden = hiddenSheets();
    for (const QString& name : names)
        if (!hidden.contains(name))
            return name;
    return names.value(0);
}

QString SheetReader::noSuchSheet(const QString& sheet) {
    return QStringLiteral("文件中没有名为“%1”的数据表。").arg(sheet);
}
