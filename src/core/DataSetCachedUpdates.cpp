/*
 * Implements the cached-update side of DataSet. Edits and inserts collect in the row statuses and
 * the deleted list until applyUpdates() writes them through a DataSetWriter: deletions first, then
 * modified and inserted rows in row order. After a successful write, the pre-apply rows, baseline
 * and deleted list are kept so rollbackUpdates() can bring them back, while cancelUpdates()
 * returns to the baseline. disableControls() and enableControls() nest through a counter that the
 * other DataSet files share; while it is above zero, these methods send no signals.
 */
#include "core/DataSet.h"

#include "core/AppError.h"
#include "core/DataSetImpl.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"

#include <QScopeGuard>
#include <QSqlError>

// --- cached updates ----------------------------------------------------------------

void DataSet::applyUpdates() {
    if (!d->active || !d->cached)
        return;
    // Posting first turns an open edit into row statuses, so it is saved too. If nothing is
    // pending after that, no transaction is begun.
    post();
    if (!hasPendingUpdates())
        return;
    QSqlDatabase db = d->conn();
    const DataSetWriter w = d->writer();
    // Checked after the pending test, so a data set with nothing to save never needs a table name.
    if (d->tableName.isEmpty())
        throw AppError(QStringLiteral("没有指定要保存到的数据表。"));
    // Inside the caller's transaction the caller decides; alone, all
    // changes go in together or not at all, the write lock taken first.
    const bool ownTransaction = !SqlDialect::inTransaction(db);
    if (ownTransaction)
        SqlDialect::beginWrite(db);
    QVector<QPair<int, QVariant>> newKeys;
    {
        // Until it is dismissed, leaving this block by an exception (a writer failure or a failed
        // commit) rolls back the transaction this method began. An outer transaction is left to
        // its owner.
        auto rollBack = qScopeGuard([&] {
            if (ownTransaction)
                db.rollback();
        });
        // Each deletion is identified by the values the row had as stored.
        for (const auto& stored : std::as_const(d->deleted))
            w.remove(stored);
        for (int r = 0; r < d->rows.size(); ++r) {
            const DataSetRow& row = d->rows.at(r);
            if (row.status == DataSetRowStatus::Modified) {
                w.update(row.values, row.original);
            } else if (row.status == DataSetRowStatus::Inserted) {
                // Generated keys are only collected here and written into the rows after the
                // commit, so a failed save leaves every row unchanged.
                const QVariant id = w.insert(row.values);
                if (id.isValid())
                    newKeys.push_back({r, id});
            }
        }
        if (ownTransaction && !db.commit())
            throw AppError(SqlErrorText(db.lastError()));
        rollBack.dismiss();
    }
    // This snapshot is taken before the statuses are cleared. rollbackUpdates() restores exactly
    // this, so those rows count again as Modified or Inserted and the next apply writes them
    // again.
    d->preApplyRows = d->rows;
    d->preApplyBaseline = d->baseline;
    d->preApplyDeleted = d->deleted;
    d->canRollback = true;
    for (const auto& [r, id] : std::as_const(newKeys))
        d->rows[r].values[w.key()] = id;
    for (DataSetRow& row : d->rows) {
        row.status = DataSetRowStatus::Stored;
        row.original.clear();
    }
    d->deleted.clear();
    // The applied rows become the new baseline, so cancelUpdates() from now on returns to this
    // saved state.
    d->baseline = d->rows;
    if (!d->disable) {
        for (const auto& [r, id] : std::as_const(newKeys))
            emit rowChanged(r);
    }
}

void DataSet::rollbackUpdates() {
    if (!d->canRollback)
        return;
    // Cancelling first brings the state back to Browse before the rows are swapped back.
    cancel();
    d->rows = d->preApplyRows;
    d->baseline = d->preApplyBaseline;
    d->deleted = d->preApplyDeleted;
    d->canRollback = false;
    // Clamps the current row into the restored rows. With 5 rows and cur 7 it becomes 4; with no
    // rows it becomes -1.
    d->cur = qMin(qMax(d->cur, 0), int(d->rows.size()) - 1);
    if (!d->disable) {
        emit rowsReset();
        emit currentChanged(d->cur);
    }
}

void DataSet::appendStoredRow(const QVariantList& values) {
    // Any edit on the current row is ended (posted or dropped) before the row is added.
    checkCanModify(*this);
    checkBrowseMode(*this);
    DataSetRow r;
    r.values = QVector<QVariant>(values.begin(), values.end());
    // Missing trailing values become null and extra ones are dropped, so the row has one value per
    // field.
    r.values.resize(d->fields.size());
    const int at = int(d->rows.size());
    d->rows.push_back(r);
    // In cached mode the row also goes into the baseline. Being Stored, it is never written by
    // applyUpdates(), and cancelUpdates() keeps it.
    if (d->cached)
        d->baseline.push_back(r);
    if (!d->disable)
        emit rowInserted(at);
    moveTo(at);
}

void DataSet::cancelUpdates() {
    if (!d->active || !d->cached)
        return;
    cancel();
    d->rows = d->baseline;
    d->deleted.clear();
    d->canRollback = false;
    d->cur = qMin(qMax(d->cur, 0), int(d->rows.size()) - 1);
    d->bof = d->eof = d->rows.isEmpty();
    if (!d->disable) {
        emit rowsReset();
        emit currentChanged(d->cur);
    }
}

bool DataSet::hasPendingUpdates() const {
    if (!d->deleted.isEmpty())
        return true;
    for (const DataSetRow& r : d->rows)
        if (r.status != DataSetRowStatus::Stored)
            return true;
    return false;
}

void DataSet::disableControls() {
    ++d->disable;
}

void DataSet::enableControls() {
    // Only the call that brings the count back to zero emits. An unmatched extra call does
    // nothing.
    if (d->disable == 0 || --d->disable > 0)
        return;
    // One reset tells the views everything, field changes included.
    emit rowsReset();
    emit stateChanged(d->state);
    emit currentChanged(d->cur);
}

bool DataSet::controlsDisabled() const {
    return d->disable > 0;
}
