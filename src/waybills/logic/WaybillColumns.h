#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The columns of a waybill (a row of expressList) as the program knows them:
// the standard columns, each declared once with everything a window, a
// reader or a writer needs to know of it, and the user-defined columns that
// extend them. The caption is a column's title in every grid, its item in
// the browse filter and the import mapping and the name under which its
// value reaches a print template, so it is declared here and nowhere else.
class WaybillColumns {
public:
    // The kind of control a column is entered with on the entry page.
    enum class Entry {
        CompanyCombo, // holds the ID of a shipType row
        NumberEdit,   // the waybill number
        DatePicker,   // not bound to the column; written when the waybill is saved
        TextEdit,     // one line of text
        MemoEdit      // several lines, line breaks kept
    };
    // The box of the entry page the control stands in.
    enum class Group { Head, Sender, Recipient, Other };
    // What a column takes part in beyond its place in the lists.
    enum Role : unsigned {
        // Names or reaches the sender or the recipient: the browse list
        // hides the sender's on request, an import fills them from the
        // default sender, a waybill without any of the recipient's asks
        // before it is saved.
        Address = 1,
        // A postcode: an import puts back the leading zeros a spreadsheet
        // number lost.
        Postcode = 2,
        // Read back from a waybill exchange file (every column is written).
        Exchanged = 4,
    };
    // Where the control stands in its box's grid: the row, the grid column
    // of the control (its label stands left of it) and the columns it spans.
    // The order of the places is the order the keys move through them.
    struct Place {
        int row = -1;
        int column = -1;
        int span = 1;
    };

    struct Column {
        QString name;    // column of expressList
        QString caption; // "收件人姓名"
        QString label;   // the control's label inside its group: "姓名"
        Group group = Group::Other;
        Entry entry = Entry::TextEdit;
        int length = 0; // characters the entry control takes; 0 no limit
        Place place;    // in its group's box; the head row is laid out by hand
        // Positions in the other orders the program shows the columns in,
        // -1 where a column is not among them:
        int listAt = -1;    // every select of waybills, hence grids and exchange files
        int importAt = -1;  // the items of the import mapping
        int bookAt = -1;    // the grid of the sender or the recipient book
        int bookWidth = 0;  // its width there in pixels; 0 fitted to the contents
        QString bookTitle;  // its title there where it is not the label
        int orderItem = -1; // the item number of the quick-fill rules
        unsigned roles = 0;
        // Titles an outside sheet (a shop's or a courier's order export)
        // gives the column under, the likeliest first.
        QStringList titles;
        // Where no title names the whole value: the titles of its pieces,
        // each piece's own list, joined in this order ("省"+"市"+"区"+...).
        QList<QStringList> titleParts;
        bool has(Role role) const { return (roles & role) != 0; }
    };

    // A user-defined column (a customField row whose column exists). Its
    // name is safe to splice into a statement.
    struct UserColumn {
        QString name;
        QString caption;
        int fieldType = 0; // 1 pick list, 2 choice from a data window, 3 calculated
        QString expression;
        QString dataType; // VarChar, Memo, Integer, Money, DateTime
        bool isText() const;
    };
    enum class UserOrder { Stored, ByCaption };

    // The standard columns in the order of the vocabulary (filter list,
    // print parameters); ID is not among them.
    static const QList<Column>& standard();
    // The standard column of that name (without regard to case), or null.
    static const Column* find(const QString& name);
    // ID followed by the standard columns in the order every select of
    // waybills lists them.
    static const QStringList& selectOrder();

    // The columns whose controls stand in the group's box, in the order the
    // keys move through them.
    static QList<const Column*> inBox(Group group);
    // The columns of a group, in the order of the vocabulary.
    static QStringList ofGroup(Group group);
    // The columns with that role (and in that group), in the order of the vocabulary.
    static QStringList withRole(Role role);
    static QStringList withRole(Role role, Group group);
    // The columns the import mapping has an item for, in the mapping's order.
    static QStringList imported();
    // The columns the sender or the recipient book keeps under the same
    // names, in the order of the book's grid.
    static QList<const Column*> book(Group group);
    // The columns quick fill writes, by item number of its rules.
    static QStringList orderItems();
    // Titles order exports carry for what the program does not keep
    // (order number, weight, price): known titles that feed no column.
    static const QStringList& otherTitles();

    // Reads customField: the user-defined columns of expressList that really
    // exist, in the order given.
    static QList<UserColumn> userColumns(UserOrder order = UserOrder::Stored);
    // The user-defined columns of the goods lines (expressDetail).
    static QList<UserColumn> detailColumns();
    // selectOrder() followed by the user-defined columns: the column list
    // of every select of whole waybills. Its first entry is always ID.
    static QStringList working();
    static QStringList working(const QList<UserColumn>& userColumns);
    // The caption of a standard or user-defined column; the name itself for
    // any other column.
    static QString caption(const QString& name, const QList<UserColumn>& userColumns = {});

private:
    static QList<UserColumn> userColumnsOf(const QString& table, UserOrder order);
};
