/*
 * Wraps SQLite's online backup from a restored file into the live database. lock() opens both
 * files and starts the backup with a zero-page step, which takes the locks before any page
 * changes; complete() copies every page and finishes. m_rc keeps the last result, so busy() and
 * unreadable() can classify a failure afterwards. The destructor finishes an unfinished backup and
 * closes both handles.
 */
#include "core/backup/LiveReplacement.h"

#include "core/backup/SqliteFile.h"

#include <sqlite3.h>

namespace {

// How long a restore waits for other programs to finish what they are doing
// with the database before it refuses.
constexpr int RestoreWaitMs = 2000;

} // namespace

LiveReplacement::~LiveReplacement() {
    if (m_backup)
        sqlite3_backup_finish(m_backup); // rolls back what was not done
    // sqlite3_close accepts a null handle, so this also runs after lock() failed early.
    sqlite3_close(m_from);
    sqlite3_close(m_to);
}

bool LiveReplacement::lock(const QString& restored, const QString& live) {
    m_why = SqliteFile::open(restored, SQLITE_OPEN_READONLY, &m_from);
    if (m_why.isEmpty())
        m_why = SqliteFile::open(live, SQLITE_OPEN_READWRITE, &m_to);
    if (!m_why.isEmpty()) {
        // Reporting an open failure as SQLITE_CANTOPEN makes busy() and unreadable() both false,
        // so the caller shows m_why.
        m_rc = SQLITE_CANTOPEN;
        return false;
    }
    sqlite3_busy_timeout(m_to, RestoreWaitMs);
    m_backup = sqlite3_backup_init(m_to, "main", m_from, "main");
    // Stepping zero pages copies nothing but takes the locks the copy needs, so a busy database is
    // found before anything changes.
    m_rc = m_backup ? sqlite3_backup_step(m_backup, 0) : sqlite3_errcode(m_to);
    if (m_rc == SQLITE_OK)
        return true;
    m_why = SqliteFile::problemOf(m_rc, m_to);
    return false;
}

bool LiveReplacement::complete() {
    m_rc = sqlite3_backup_step(m_backup, -1);
    const int finished = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    // SQLITE_DONE means every page was copied; the result of finishing then decides.
    if (m_rc == SQLITE_DONE)
        m_rc = finished;
    if (m_rc != SQLITE_OK)
        m_why = SqliteFile::problemOf(m_rc, m_to);
    return m_rc == SQLITE_OK;
}

bool LiveReplacement::busy() const {
    // Masking reduces an extended code to its primary one, so SQLITE_BUSY_SNAPSHOT counts as
    // SQLITE_BUSY.
    const int rc = m_rc & 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool LiveReplacement::unreadable() const {
    const int rc = m_rc & 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}
