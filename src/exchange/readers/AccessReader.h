#pragma once

#include "exchange/readers/SheetReader.h"

#include <memory>

// Access databases (.mdb of Access 97 to 2003, .accdb) through mdbtools'
// libmdb, with dates converted here because libmdb loses those before
// 1899-12-30 and after the year 4637.
class AccessReader : public SheetReader {
public:
    explicit AccessReader(const QString& path);
    ~AccessReader() override;
    QStringList sheetNames() const override { return m_names; }
    SheetTable read(const QString& sheet) override;

    // An Access date-time: days since 1899-12-30, the time of day in the
    // fraction, which stays positive for days before that.
    static QVariant dateValue(double raw);

private:
    QString m_path;
    struct Database;
    std::unique_ptr<Database> m_db;
    QStringList m_names;
};
