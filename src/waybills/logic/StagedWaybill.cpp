/*
 * Saves the editor's staging row from expressList_Edit into expressList. store first has the
 * database work out calculated columns on the staging row, then, inside one savepoint, inserts or
 * updates the waybill by selecting its stored columns from the staging table, writes the goods
 * lines under the waybill's ID, works out their calculated columns and commits. ControlsDisabled
 * keeps the data sets' views still meanwhile.
 */
#include "waybills/logic/StagedWaybill.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/JetExpression.h"
#include "core/SqlSavepoint.h"
#include "waybills/logic/WaybillStore.h"

namespace {

// Keeps the views of the editor still while the store walks the data sets.
class ControlsDisabled {
public:
    // The destructor re-enables the views on every way out, exceptions included; copying is
    // deleted so it runs once.
    explicit ControlsDisabled(DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_ds;
};

} // namespace

QVariant StagedWaybill::store(DataSet& edit, DataSet* detail, const QStringList& columns,
                              const QList<WaybillColumns::UserColumn>& userColumns) {
    ControlsDisabled quiet(edit);
    // This runs before the savepoint opens, so its update of the staging row is outside the
    // transaction.
    calculateColumns(userColumns);
    QVariant id = edit.value("ID");
    const bool isNew = id.toInt() == -1;
    {
        // commit is reached only when the waybill and its lines are all written; an exception
        // skips it.
        SqlSavepoint transaction;
        // Drops the first entry, ID, so neither the insert nor the update writes the key.
        const QStringList stored = columns.mid(1);
        const QString names = stored.join(u',');
        const QString values = WaybillStore::storedColumns(stored);
        if (isNew) {
            // The staging row of a new waybill has ID -1; the value ExecInsertSQL returns is the
            // waybill's new ID.
            id = ExecInsertSQL(QStringLiteral("insert into expressList(") + names +
                                   QStringLiteral(")select ") + values + QStringLiteral(" from ") +
                                   Table + QStringLiteral(" where id=?"),
                               {-1});
        } else {
            // The ID is bound twice: once to pick the staging row, once to pick the target row.
            ExecSQLParams(QStringLiteral("update expressList set (") + names +
                              QStringLiteral(")=(select ") + values + QStringLiteral(" from ") +
                              Table + QStringLiteral(" where ID=?) where ID=?"),
                          {id, id});
        }
        storeDetailLines(detail, id, isNew);
        transaction.commit();
    }
    return id;
}

// A calculated column is the user's own expression over the waybill's
// columns; it is worked out by the database on the staging row.
void StagedWaybill::calculateColumns(const QList<WaybillColumns::UserColumn>& userColumns) {
    for (const WaybillColumns::UserColumn& u : userColumns) {
        // Only type 3 columns with a non-blank expression are worked out; the update has no where
        // clause, so it covers the whole one-row staging table.
        if (u.fieldType != 3 || u.expression.trimmed().isEmpty())
            continue;
        try {
            ExecSQL(QStringLiteral("update ") + Table + QStringLiteral(" set ") + u.name +
                    QStringLiteral("=(") + JetExpression::toSql(u.expression) + u')');
        } catch (const AppError& e) {
            // The database's message is kept, prefixed with the column's caption so the user can
            // find the expression.
            throw AppError(QStringLiteral("自定义项目[") + u.caption +
                           QStringLiteral("]的运算表达式设置有误，错误信息为：\r\r") + e.text());
        }
    }
}

void StagedWaybill::storeDetailLines(DataSet* detail, const QVariant& id, bool isNew) {
    // Without an open line set there are no lines to store.
    if (!detail || !detail->isActive())
        return;
    // Enter on the last cell opens the next line; left empty, it is none.
    if (detail->state() == DataSet::State::Insert && !detail->modified())
        detail->cancel();
    else
        detail->post();
    // Lines of a new waybill carry the editor's listId; each is rewritten to the new ID. Both
    // hooks are taken off so GoodsLines neither overwrites ListID again nor calls ensureEditing,
    // and they are put back on both the normal and the failing path.
    if (isNew) {
        ControlsDisabled quiet(*detail);
        // Rewriting the owner is part of the save, not a change by the user.
        const DataSet::Handler check = std::exchange(detail->beforePost, nullptr);
        const DataSet::Handler change = std::exchange(detail->beforeEdit, nullptr);
        const auto restore = [&] {
            detail->beforePost = check;
            detail->beforeEdit = change;
        };
        try {
            for (int row = 0; row < detail->recordCount(); ++row) {
                detail->moveTo(row);
                detail->setValue("ListID", id);
                detail->post();
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
    // The cached additions, changes and deletions are written to expressDetail here, inside the
    // transaction.
    detail->applyUpdates();
    try {
        // Line expressions are applied to every line of this waybill through listID, after the
        // lines are written.
        for (const WaybillColumns::UserColumn& u : WaybillColumns::detailColumns()) {
            if (u.fieldType != 3 || u.expression.trimmed().isEmpty())
                continue;
            try {
                ExecSQLParams(QStringLiteral("update expressDetail set ") + u.name +
                                  QStringLiteral("=(") + JetExpression::toSql(u.expression) +
                                  QStringLiteral(") where listID=?"),
                              {id});
            } catch (const AppError& e) {
                throw AppError(QStringLiteral("自定义明细项目[") + u.caption +
                               QStringLiteral("]的运算表达式设置有误，错误信息为：\r\r") +
                               e.text());
            }
        }
    } catch (...) {
        // The transaction is rolled back: the lines must be written again
        // by the next save.
        detail->rollbackUpdates();
        throw;
    }
}
