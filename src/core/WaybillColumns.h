#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The columns of a waybill (a row of expressList) as the program knows them:
// the standard columns with their captions and entry controls, and the
// user-defined columns that extend them. The caption is a column's title in
// every grid, its item in the browse filter and the name under which its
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

    struct Column {
        QString name;    // column of expressList
        QString caption; // "收件人姓名"
        Entry entry;
        Group group;
        QString label; // the control's label inside its group: "姓名"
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
