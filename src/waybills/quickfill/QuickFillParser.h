#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

// What a pasted order text yields for the recipient of a waybill, by item
// number of the rule definitions (0 name ... 10 customer ID).
struct QuickFillResult {
    static constexpr int ItemCount = 11;
    std::array<QString, ItemCount> items;
    // The waybill column of each item; the item -1 ("不需要的数据") has none.
    static QString column(int item);
    static QString caption(int item);
    const QString& value(int item) const { return items[size_t(item)]; }
    // Nothing a waybill could be written from.
    bool isEmpty() const;
    // What the waybill receives: the ten recipient and note columns, blanks
    // included, so a waybill being edited takes the new order whole; the
    // customer ID only on a new waybill or when one was found, so editing
    // keeps the one the waybill had.
    QList<QPair<QString, QString>> waybillValues(bool newWaybill) const;
    // The text lines the rules read: a full order page reduced to its
    // address line, blank lines dropped. The box shows them afterwards.
    QStringList lines;
};

// Turns the text a seller pasted out of an online shop into recipient
// values, by the line rules of one quick-fill channel. No widgets and no
// database: the caller hands over the channel's definitions in row order.
class QuickFillParser {
public:
    enum Item {
        Skip = -1,
        Name,
        Address,
        Unit,
        Phone,
        Mobile,
        Zip,
        City,
        Goods,
        Memo,
        Memo2,
        ClientId
    };

    static const QString NothingFoundMessage;

    // An order page copied whole is a few thousand characters. A text many
    // times longer is no single order, and laying it out in the box would
    // hold the window for minutes, so it is refused.
    static constexpr qsizetype MaxTextLength = 100000;
    // Said when a text is longer than that.
    static QString tooLongText(qsizetype length);

    // Throws AppError when a definition is faulty or the text too long.
    static QuickFillResult parse(const QString& channel, const QStringList& definitions,
                                 const QString& text);

    // The full-page steps of the "淘宝" channel; public for the tests of
    // the nickname and buyer rules.
    static QString customerIdOfPage(const QStringList& lines);
    // The buyer's name in "买家（…）", bounded to 3 to 50 GBK bytes.
    static QString buyerInBrackets(const QString& line);
    static QString destinationOf(const QString& address);
    static QStringList splitLines(const QString& text);

private:
    static void applyRule(const QString& channel, int rowCount, QString definition, QString line,
                          QuickFillResult& result);
};
