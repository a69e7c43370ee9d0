#pragma once

#include "exchange/readers/SheetReader.h"

// A Paradox table (.db) through pxlib. One file is one table, named after
// the file: the name inside is often a leftover of a restructure.
class ParadoxReader : public SheetReader {
public:
    explicit ParadoxReader(const QString& path);
    QStringList sheetNames() const override { return {m_name}; }
    SheetTable read(const QString& sheet) override;

    // The text codec of a DOS or Windows code page of a Paradox header.
    // Code page 0 (older tables) is taken for GBK, what a Chinese table of
    // that age holds.
    static QByteArray codecName(int codePage);

private:
    QString m_path;
    QString m_name;
};
