/*
 * Implements the edit cycle of DataSet: insertRowAt() behind append() and insert(), then edit(),
 * post(), cancel() and remove(), which move the state between Browse, Edit and Insert. While a row
 * is edited it is changed in place, and editOriginal keeps its earlier values. cancel() puts those
 * values back, and post() and remove() pass them on as the row as stored. Without cached mode but
 * with a table name, changes go straight through a DataSetWriter; in cached mode post() only marks
 * statuses and remove() queues stored rows for applyUpdates(). Signals are skipped while controls
 * are disabled, but the handlers are always called.
 */
#include "core/DataSet.h"

#include "core/AppError.h"
#include "core/DataSetImpl.h"

// --- editing ---------------------------------------------------------------------------

void DataSet::insertRowAt(bool atEnd) {
    checkCanModify(*this);
    // Ends an edit on the current row before the position of the new row is taken, so a dropped
    // untouched row cannot shift it.
    checkBrowseMode(*this);
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // insert() puts the row before the current one. On an empty data set cur is -1, so qMax makes
    // the position 0.
    const int at = atEnd ? int(d->rows.size()) : qMax(0, d->cur);
    DataSetRow r;
    r.values.resize(d->fields.size());
    r.status = DataSetRowStatus::Inserted;
    d->rows.insert(at, r);
    d->cur = at;
    d->bof = d->eof = false;
    d->state = State::Insert;
    if (!d->disable) {
        emit rowInserted(at);
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
    // If onNewRecord fails, no half-made row is left: cancel() removes it and the exception goes
    // on.
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    // Values set by onNewRecord count as defaults, not changes. A new row the user never touches
    // is therefore dropped when it is left.
    d->modified = false;
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::append() {
    insertRowAt(true);
}

void DataSet::insert() {
    insertRowAt(false);
}

void DataSet::edit() {
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    checkCanModify(*this);
    // Editing an empty data set starts a new row instead, with the insert handlers in place of
    // beforeEdit.
    if (d->rows.isEmpty()) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // The copy taken here is what cancel() restores, and what post() and remove() use as the row
    // as stored.
    d->editOriginal = d->rows.at(d->cur).values;
    d->state = State::Edit;
    d->modified = false;
    if (!d->disable)
        emit stateChanged(d->state);
}

void DataSet::post() {
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    DataSetRow& row = d->rows[d->cur];
    const bool inserting = d->state == State::Insert;
    if (d->cached) {
        // Only a Stored row becomes Modified and keeps its stored values. A row already Modified
        // keeps its first original, and an Inserted row stays Inserted until it is applied.
        if (!inserting && row.status == DataSetRowStatus::Stored) {
            row.original = d->editOriginal;
            row.status = DataSetRowStatus::Modified;
        }
    } else if (!d->tableName.isEmpty()) {
        const DataSetWriter w = d->writer();
        if (inserting) {
            // A valid id returned by the insert is written into the row at the writer's key
            // column.
            const QVariant id = w.insert(row.values);
            if (id.isValid())
                row.values[w.key()] = id;
        } else {
            w.update(row.values, d->editOriginal);
        }
        row.status = DataSetRowStatus::Stored;
    } else {
        // Without a base table the row lives only in memory.
        row.status = DataSetRowStatus::Stored;
    }
    d->state = State::Browse;
    d->modified = false;
    d->editOriginal.clear();
    if (!d->disable) {
        emit stateChanged(d->state);
        emit rowChanged(d->cur);
    }
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel() {
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    const bool inserting = d->state == State::Insert;
    const int row = d->cur;
    if (inserting) {
        d->rows.remove(row);
        // Removing the last of 3 rows (cur 2) makes cur 1; removing the only row makes it -1.
        d->cur = qMin(row, int(d->rows.size()) - 1);
    } else {
        // An edited row gets back the copy taken by edit(). An inserted row is removed instead.
        d->rows[row].values = d->editOriginal;
    }
    d->state = State::Browse;
    d->modified = false;
    d->editOriginal.clear();
    d->eof = d->bof = d->rows.isEmpty();
    if (!d->disable) {
        if (inserting) {
            emit rowRemoved(row);
            emit currentChanged(d->cur);
        } else {
            emit rowChanged(row);
        }
        emit stateChanged(d->state);
    }
    if (afterCancel)
        afterCancel(*this);
}

void DataSet::remove() {
    // Deleting an unsaved new row is the same as cancelling it, so no delete handlers run.
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    checkCanModify(*this);
    if (d->rows.isEmpty())
        throw AppError(QStringLiteral("数据集为空，无法删除。"));
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int at = d->cur;
    DataSetRow& row = d->rows[at];
    // The values that identify the row in the table: the copy from before an open edit, otherwise
    // the original of a cached modified row, otherwise the row itself.
    const QVector<QVariant> stored = d->state == State::Edit                    ? d->editOriginal
                                     : row.status == DataSetRowStatus::Modified ? row.original
                                                                                : row.values;
    if (d->cached) {
        // A cached row that was never stored simply disappears; nothing goes to the deleted list.
        if (row.status != DataSetRowStatus::Inserted)
            d->deleted.push_back(stored);
    } else if (!d->tableName.isEmpty()) {
        const DataSetWriter w = d->writer();
        w.remove(stored);
    }
    d->rows.remove(at);
    // Same clamping as cancel(): the next row moves up into the position, or the new last row
    // becomes current.
    d->cur = qMin(at, int(d->rows.size()) - 1);
    d->state = State::Browse;
    d->modified = false;
    d->editOriginal.clear();
    d->bof = d->eof = d->rows.isEmpty();
    if (!d->disable) {
        emit rowRemoved(at);
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

bool DataSet::modified() const {
    return d->modified;
}
