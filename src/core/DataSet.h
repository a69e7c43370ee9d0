#pragma once

#include "core/SqlCondition.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

// A result set with a current row, states and events, the way the program's
// windows are written: open a statement with bound values, move about, edit
// the current row and post it to the base table, either at once or (cached
// mode) when applyUpdates() is called.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // Labels, formats and flags set on a field survive a reopen of the same
    // column name, so a window sets them once.
    struct Field {
        QString name;          // column name as the statement returns it
        QString displayLabel;  // grid title; defaults to the name
        QString displayFormat; // number/date picture for display, may be empty
        int displayWidth = 0;  // characters, 0 = automatic
        bool visible = true;
        bool readOnly = false;
        bool isKey = false;
        QMetaType type;            // declared type of the column
        bool isBlob = false;       // memo or picture: shown but never sorted on
        bool isCalculated = false; // computed by the program, not stored as such
        // Replaces the displayed text of a value (a lookup such as a company
        // name shown for its key); empty = displayFormat applies.
        std::function<QString(const QVariant&)> onGetText;
    };

    using Handler = std::function<void(DataSet&)>;
    // Where a row can be found again: its key when the data set has one,
    // otherwise its position.
    using Bookmark = QVariant;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // --- statement and base table -------------------------------------
    // Statement and its positional values (bound, never spliced).
    void setSql(const QString& sql, const QVariantList& params = {});
    QString sql() const;
    QVariantList params() const;
    // Base table that posts write to, and its key column.
    void setTableName(const QString& table);
    QString tableName() const;
    void setKeyField(const QString& field);
    QString keyField() const;
    void setCachedUpdates(bool cached);
    bool cachedUpdates() const;
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    // A read-only data set may keep only a few pages of its rows in memory:
    // open() counts the rows first, and rows are read on as the current row
    // (or a value asked for) moves forward; going further back than the
    // page before re-reads from the start. For data walked from first to
    // last, such as a print job's, whose memory then stays the same however
    // many rows there are. 0 (the default) keeps every row. Takes effect at
    // the next open().
    void setPageRows(int rows);
    int pageRows() const;
    // The connection statements run on; connMain() unless set.
    void setConnection(const QSqlDatabase& db);
    QSqlDatabase connection() const;

    // --- filter and sort (applied around the statement on reopen) ------
    // A condition on the statement's columns with its own values; blank = none.
    void setFilter(const SqlCondition& condition);
    SqlCondition filter() const;
    void setFiltered(bool on);
    bool filtered() const;
    void setSort(const QString& sort); // "field" or "field DESC", empty = as stated
    QString sort() const;

    // --- life cycle -----------------------------------------------------
    void open();
    void close();
    bool isActive() const;
    State state() const;
    // Re-reads the statement and returns to the current row (by bookmark).
    void requery();

    // --- fields ----------------------------------------------------------
    int fieldCount() const;
    const Field& field(int index) const;
    Field& field(int index);
    int fieldIndex(const QString& name) const; // case-insensitive, -1 if absent
    Field* findField(const QString& name);
    QStringList fieldNames() const;
    // Tells the views that labels, formats or visibility were changed.
    void notifyFieldsChanged();

    // --- navigation ------------------------------------------------------
    // Leaving a row that is being edited posts it when it was changed and
    // cancels it otherwise (an untouched new row disappears).
    int recordCount() const;
    int recNo() const; // 0-based current row, -1 when empty
    bool isEmpty() const;
    bool bof() const;
    bool eof() const;
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Finds the first row whose field equals value (texts compared with the
    // given case sensitivity) and makes it current.
    bool locate(const QString& field, const QVariant& value,
                Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& mark);

    // --- values ------------------------------------------------------------
    QVariant value(const QString& field) const; // current row (edit buffer while editing)
    QVariant value(int row, int column) const;
    void setValue(const QString& field, const QVariant& value); // enters Edit when in Browse
    QString displayText(int row, int column) const;             // value through displayFormat

    // --- editing -----------------------------------------------------------
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    bool modified() const;
    void applyUpdates();
    void cancelUpdates();
    bool hasPendingUpdates() const;
    // Puts back the cached changes the last applyUpdates() wrote, for a
    // caller whose surrounding transaction was rolled back afterwards, so
    // that saving again writes them again.
    void rollbackUpdates();
    // Adds at the end a row that was written to the base table by other
    // means, as stored: the cached changes of the other rows stay pending,
    // and cancelling them keeps this row. The new row becomes current.
    void appendStoredRow(const QVariantList& values);

    // Suspends the change signals while a window walks the rows.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- events, named like the handlers of the windows --------------------
    Handler onNewRecord, beforePost, afterPost, afterCancel, beforeDelete, afterDelete,
        beforeScroll, afterScroll, afterOpen, beforeEdit, beforeInsert, afterInsert;

signals:
    void stateChanged(DataSet::State state);
    void currentChanged(int row);
    void rowChanged(int row);
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void fieldsChanged();

private:
    // append() and insert(): a new row at the end or before the current one.
    void insertRowAt(bool atEnd);
    void scrollTo(int row);
    struct Impl;
    std::unique_ptr<Impl> d;
};
