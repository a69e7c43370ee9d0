#pragma once

#include "exchange/readers/SheetReader.h"

// Excel 97-2003 workbooks through libfreexl, with the cached results of
// formula cells and the number formats read from the workbook stream, which
// freexl skips; workbooks freexl refuses are read from the stream alone.
class XlsReader : public SheetReader {
public:
    explicit XlsReader(const QString& path);
    ~XlsReader() override;
    QStringList sheetNames() const override { return m_names; }
    QStringList hiddenSheets() const override { return m_hidden; }
    SheetTable read(const QString& sheet) override;

private:
    SheetTable readOwn(const QString& sheet);

    QString m_path;
    const void* m_handle = nullptr;
    QStringList m_names;
    QStringList m_hidden;
};
