#pragma once

#include "core/DataSet.h"
#include "waybills/logic/WaybillColumns.h"

#include <QDate>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class SqlSavepoint;

// The life cycle of one waybill in the editor, without any widget: loading
// a stored waybill into the one-row staging table, starting a new one with
// its defaults and proposed number, the checks before a save, storing it in
// one transaction, cancelling, deleting, stepping by ID, and the company
// and sender pickers. The waybill window is a view of it; the command line
// saves waybills through it too, so both follow the same rules.
class WaybillEditor : public QObject {
    Q_OBJECT
public:
    // An entry of the company or the sender list: the text shown and its key.
    struct Item {
        QString text;
        QVariant key;
    };

    // What the editor needs of the browse list, which lives in the window.
    // Left empty, the editor behaves as with an empty list.
    struct BrowseList {
        std::function<bool()> hasRows;
        std::function<QString()> currentId;
        // Moves the list to its first row (with the entry page shown, that
        // loads the row into the editor).
        std::function<void()> first;
        // Re-reads the list keeping its position.
        std::function<void()> refresh;
    };

    explicit WaybillEditor(QObject* parent = nullptr);
    ~WaybillEditor() override;

    // What the window does when it opens: the column list, the sender list
    // (without applying a default) and the company list.
    void prepare();
    void setBrowseList(BrowseList browse) { m_browse = std::move(browse); }
    // The goods lines of the waybill (a cached data set on expressDetail);
    // saved, dropped and deleted together with the waybill.
    void setDetail(DataSet* detail) { m_detail = detail; }
    DataSet* detail() const { return m_detail; }

    DataSet& qryEdit() { return m_edit; }
    const QStringList& workingColumns() const { return m_columns; }
    const QList<WaybillColumns::UserColumn>& userColumns() const { return m_userColumns; }

    // --- life cycle --------------------------------------------------------
    // Puts the stored waybill `id` into the editor; a blank id starts a new
    // waybill unless one is being entered or edited.
    void LoadEditRecord(const QString& id);
    // "增加": a new waybill from an empty staging table, with its defaults.
    void append();
    // "修改"
    void edit();
    // "保存": the checks, the store and, with `followUp`, what comes after a
    // save (a new waybill or the stored one again). False when the user
    // declined a question; errors are thrown.
    bool save(bool followUp = true);
    // A new waybill saved in one go, as the window saves one typed in: the
    // lists read, the defaults of a new waybill, then `values` (as
    // setColumnValues takes them), the checks and the store. False when the
    // user declined a question; LastSavedID then holds nothing new.
    bool saveNew(const QList<QPair<QString, QString>>& values);
    // The number of the waybill saved last, as stored.
    QString lastSavedNumber() const;
    // Drops the changes of the waybill being entered or edited.
    void cancel();
    // "取消" as the user asks for it (button, Esc): after asking when
    // anything was typed or chosen; false when declined.
    bool cancelAsking();
    // Something was typed or chosen into the waybill being entered or
    // edited: a column, the date or a goods line.
    bool hasChanges() const;
    // "删除" with its question; false when declined.
    bool remove();

    // Puts the editor into edit state for a change that does not come from
    // its own controls (a goods line, an option chosen); with no waybill in
    // the editor a new one is started.
    void ensureEditing();
    // The ID the goods lines of the waybill carry: 0 while it has none.
    int listId() const;
    // Writes the option of row `id` of the column's option table into the
    // column; an id of 0 or less (nothing chosen) changes nothing.
    void takeOption(const QString& column, int id);

    // Sets columns of the waybill by name or caption, as typed into the window: the
    // company (an ID or a name) as if chosen in the combo, so that a new
    // waybill gets its number, the date as if picked, then the rest. Every
    // name and company is checked first: on an unknown one nothing is set.
    void setColumnValues(const QList<QPair<QString, QString>>& values);

    // Starts a new waybill unless one is being entered or edited, as quick
    // fill does before writing; true when one was started.
    bool startUnlessEditing();

    bool isEditing() const; // editing or inserting
    bool isInserting() const;
    bool holdsRow() const;

    // Shows the entry page: a new waybill, the browse list's current one, or
    // the one the editor holds, by the settings and what changed meanwhile.
    void entryPageShown();

    // --- numbers -------------------------------------------------------------
    // Proposes the number of a new waybill from the chosen company.
    void ProposeBillNo();

    // --- previous and next by entry order ----------------------------------
    // Loads the previous (forward false) or next waybill; false at the end.
    bool step(bool forward);
    bool priorEnabled() const { return !isEditing() && m_priorFound; }
    bool nextEnabled() const { return !isEditing() && m_nextFound; }

    // --- the date picker -----------------------------------------------------
    QDate date() const { return m_date; }
    // The user picked a date: the waybill is being edited from now on.
    void setDate(const QDate& date);

    // --- companies -----------------------------------------------------------
    const QList<Item>& companies() const { return m_companies; }
    // The editor's company among companies(), -1 when it has none of them.
    int companyIndex() const;
    // Choosing a company in the combo: writes shipType; a new waybill gets
    // that company's next number.
    void chooseCompany(int index);
    // The company whose ID or name is `text`, -1 when none.
    int findCompany(const QString& text) const;
    // Re-reads the list when another window changed it.
    void refreshCompaniesIfChanged();
    // Re-reads the company and the sender lists where other windows changed
    // them. A new waybill nothing was typed into yet takes its defaults
    // again, from the new lists.
    void refreshListsIfChanged();

    // --- senders ---------------------------------------------------------------
    const QList<Item>& senders() const { return m_senders; }
    int senderIndex() const { return m_senderIndex; }
    // Choosing a sender: copies its address into the waybill.
    void chooseSender(int index);
    void refreshSendersIfChanged();

    // --- the recipient book ------------------------------------------------------
    // The recipient columns that the book holds too.
    static const QStringList& recipientColumns();
    // Copies a recipient chosen in the book (values by column name).
    void takeRecipient(const std::function<QVariant(const QString& column)>& valueOf);
    // Adds the waybill's recipient to the book; `chooseGroup` asks for the
    // group and returns false when the user cancels.
    void addRecipientToBook(const std::function<bool(QString& group)>& chooseGroup);

    // Window state shared with the browse page.
    QString LastSavedID;
    bool BrowseStale = false;
    bool BulkChanged = false;

signals:
    // A save begins: the views hand over what is still being typed.
    void aboutToSave();
    void companiesReset();
    void sendersReset();
    void senderIndexChanged(int index);
    void dateShown(const QDate& date);
    // The control of this column should take the focus.
    void focusWanted(const QString& column);
    // The arrows may have changed their enabled state.
    void navigationChanged();
    // The editor was opened or moved to another row (or to a new one).
    void moved();

private:
    void readCompanies();
    void readSenders();
    void selectCompany(int index);
    void setSenderIndex(int index);
    void writeValue(const QString& column, const QVariant& value);
    int columnByNameOrCaption(const QString& name) const;

    // The handlers of the editor's data set.
    void qryEditNewRecord();
    void qryEditBeforePost();
    void qryEditAfterPost();
    void qryEditAfterCancel();
    void qryEditBeforeDelete();
    void qryEditAfterDelete();
    void qryEditAfterScroll();
    // Ends the transaction a save opened once its checks had passed.
    void finishStoring();

    DataSet m_edit;
    std::unique_ptr<SqlSavepoint> m_storing;
    // Set by the goods lines' owner, which may go first.
    QPointer<DataSet> m_detail;
    BrowseList m_browse;
    QStringList m_columns;
    QList<WaybillColumns::UserColumn> m_userColumns;
    QList<Item> m_companies;
    QList<Item> m_senders;
    int m_senderIndex = -1;
    QVariant m_defaultSender;
    QDate m_date;
    // The number last proposed, which a save takes again under its lock.
    QString m_proposedNo;
    // The date the waybill showed when it was loaded or started.
    QDate m_shownDate;
    bool m_priorFound = true;
    bool m_nextFound = true;
};
