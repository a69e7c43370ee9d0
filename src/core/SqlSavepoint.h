#pragma once

#include <QString>

// A transaction on connMain that also nests inside one already running: it
// is a savepoint, released by commit() and rolled back when it goes out of
// scope uncommitted (an exception passing through).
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
    bool m_open = false;
};
