/*
 * Keeps one process-wide nesting depth, so each SqlSavepoint gets a name from it (sp1, sp2, …) and
 * knows whether it starts the transaction or only a savepoint inside one.
 */
#include "core/SqlSavepoint.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"

#include <QScopeGuard>

namespace {

int g_depth = 0;

void run(const QString& sql) {
    SqlExec(sql);
}

} // namespace

// The depth is raised before any check, so every failing path below lowers it again, either by
// hand or through the guard.
SqlSavepoint::SqlSavepoint() : m_name(QStringLiteral("sp%1").arg(++g_depth)) {
    if (!connMain().isOpen()) {
        --g_depth;
        throw AppError(QStringLiteral("数据库未连接"));
    }
    m_outermost = !SqlDialect::inTransaction(connMain());
    auto notOpened = qScopeGuard([] { --g_depth; });
    if (m_outermost)
        SqlDialect::beginWrite(connMain());
    else
        run(QStringLiteral("SAVEPOINT ") + m_name);
    notOpened.dismiss();
    m_open = true;
}

SqlSavepoint::~SqlSavepoint() {
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // A failing rollback while unwinding leaves nothing better to do.
        }
    }
}

void SqlSavepoint::commit() {
    if (!m_open)
        return;
    run(m_outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_open = false;
    --g_depth;
}

void SqlSavepoint::rollback() {
    if (!m_open)
        return;
    m_open = false;
    --g_depth;
    if (m_outermost) {
        run(QStringLiteral("ROLLBACK"));
        return;
    }
    // ROLLBACK TO leaves the savepoint open, so it is released too; the depth was already lowered,
    // so a throwing statement still leaves it balanced.
    run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    run(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
}
