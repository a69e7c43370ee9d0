#pragma once

#include <QString>

// A transaction on connMain that also nests inside one already running (as
// a savepoint), committed by commit() and rolled back when it goes out of
// scope uncommitted (an exception passing through). The outermost one takes
// the write lock at its start, waiting while another program writes, so
// that nothing it does later is refused for a lock.
class SqlSavepoint {
public:
    SqlSavepoint();
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;

    void commit();
    void rollback();

private:
    QString m_name;
    bool m_outermost = false;
    bool m_open = false;
};
