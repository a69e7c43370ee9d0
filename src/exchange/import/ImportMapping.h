#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// Which column of an outside sheet feeds each standard waybill item: a
// column number counted from 1, or numbers joined by "+" whose texts are
// joined. Kept per kind of file in the settings folder.
class ImportMapping {
public:
    // The three kinds of import, each with its own saved mapping.
    enum class Kind { Excel, Access, Paradox };
    static QString kindName(Kind kind); // "Excel", "Access", "STANDARD"

    // expressList columns in the order the mapping lists their items.
    static const QStringList& columns();
    // The items' captions, in the same order ("快递公司", "日期", ...).
    static QStringList items();

    QString value(const QString& item) const;
    void setValue(const QString& item, const QString& columns);
    bool isBlank(const QString& item) const { return value(item).trimmed().isEmpty(); }

    // Throws AppError naming the first item whose value is neither blank,
    // a whole number above 0 nor numbers joined by "+".
    void check() const;
    // The 0-based sheet columns of an item. Parts of a "+" value that are
    // no column number, and columns beyond the sheet's, count for nothing.
    QList<int> sheetColumns(const QString& item, int columnCount) const;

    // "收件人姓名=4,收件人地址=5+6": sets those items, the others blank.
    // Throws AppError for an item that does not exist.
    static ImportMapping parse(const QString& text);
    // Sets the items the text names the same way and leaves the others.
    void apply(const QString& text);
    // "ITEM=COLS" for each item with a column, in the items' order.
    QStringList assignments() const;
    bool operator==(const ImportMapping& other) const = default;

    static QString fileName(Kind kind);
    // Restores a saved mapping, bringing the names of older releases up to
    // date; blank items when nothing was saved.
    static ImportMapping load(Kind kind);
    void save(Kind kind) const;

private:
    QVector<QString> m_values = QVector<QString>(columns().size());
};
