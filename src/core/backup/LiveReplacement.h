#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_backup;

// SQLite's online backup from a restored file into the live database: the
// live file keeps its place, its name, rights and links, and every program
// that has it open sees the restored data as it would any committed change,
// instead of going on writing into a file that was swapped away. Begun as
// far as taking the live database's exclusive lock before anything is
// copied, which fails while another program is using it. What was not
// completed is rolled back when it goes.
class LiveReplacement {
public:
    LiveReplacement() = default;
    LiveReplacement(const LiveReplacement&) = delete;
    LiveReplacement& operator=(const LiveReplacement&) = delete;
    ~LiveReplacement();

    // Takes the live database's exclusive lock, waiting a moment for other
    // programs to finish; false when it cannot.
    bool lock(const QString& restored, const QString& live);
    // Copies the restored file over; false when that failed.
    bool complete();

    // Why lock() or complete() failed, the user's way.
    const QString& why() const { return m_why; }
    // lock() failed because another program holds the live database.
    bool busy() const;
    // lock() failed because the live file is no database SQLite can read.
    bool unreadable() const;

private:
    sqlite3* m_from = nullptr;
    sqlite3* m_to = nullptr;
    sqlite3_backup* m_backup = nullptr;
    int m_rc = 0;
    QString m_why;
};
