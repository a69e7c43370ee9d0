/*
 * Gives RowsetXml its lookups by column name, its file reading and writing, and its mapping of
 * Access column definitions. The XML itself is produced by RowsetXmlWriter and parsed by
 * RowsetXmlReader, which these members call. Writing goes through QSaveFile and SaveWholeFile, and
 * a failure throws AppError with FileWriteErrorText's wording.
 */
#include "core/RowsetXml.h"

#include "core/FileWriteError.h"
#include "core/RowsetXmlReader.h"
#include "core/RowsetXmlTypes.h"
#include "core/RowsetXmlWriter.h"
#include "core/SqlDialect.h"

#include <QFile>
#include <QSaveFile>

namespace {
using Type = RowsetXml::Type;
} // namespace

// Matching ignores case. The first visible match returns at once, and the first hidden match is
// kept only as a fallback: for columns [ID hidden, Id visible], "id" gives 1.
int RowsetXml::indexOf(const QString& name) const {
    int hidden = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!columns[i].hidden)
            return i;
        if (hidden < 0)
            hidden = i;
    }
    return hidden;
}

// An unknown name gives a null QVariant, the same as a stored NULL. row itself must be in range
// for at().
QVariant RowsetXml::value(int row, const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? QVariant() : rows.at(row).value(i);
}

QByteArray RowsetXml::toXml() const {
    return RowsetXmlWriter::write(*this);
}

void RowsetXml::writeFile(const QString& path) const {
    QSaveFile file(path);
    const QByteArray bytes = toXml();
    if (!SaveWholeFile(file, bytes))
        throw AppError(FileWriteErrorText(path, file));
}

RowsetXml RowsetXml::fromXml(const QByteArray& bytes) {
    return RowsetXmlReader::read(bytes);
}

RowsetXml RowsetXml::readFile(const QString& path) {
    // Only the open can fail here; what follows, including a damaged file, throws RowsetXml::Error
    // from fromXml.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件：%1").arg(file.errorString()));
    return fromXml(file.readAll());
}

// Item types are compared against lower-case names, so parseColumn must return them in that case.
// An unlisted type keeps the default String with maxLength 0.
RowsetXml::Column RowsetXml::jetColumn(const QString& table, const QString& definitionItem) {
    const SqlDialect::ColumnItem item = SqlDialect::parseColumn(definitionItem);
    Column c;
    c.name = item.name;
    c.baseTable = table;
    c.baseColumn = item.name;
    c.nullable = !item.notNull;
    // counter is Access AutoNumber: an Integer key column that increments by itself.
    if (item.type == u"counter") {
        c.type = Type::Integer;
        c.keyColumn = true;
        c.autoIncrement = true;
    } else if (item.type == u"varchar") {
        c.type = Type::String;
        c.maxLength = item.size;
    } else if (item.type == u"memo") {
        c.type = Type::String;
        c.maxLength = RowsetXmlTypes::MemoLength;
        c.isLong = true;
    } else if (item.type == u"integer") {
        c.type = Type::Integer;
    } else if (item.type == u"smallint") {
        c.type = Type::SmallInt;
    } else if (item.type == u"byte") {
        c.type = Type::UnsignedTinyInt;
    } else if (item.type == u"datetime") {
        c.type = Type::Date;
    } else if (item.type == u"money") {
        c.type = Type::Currency;
    }
    return c;
}
