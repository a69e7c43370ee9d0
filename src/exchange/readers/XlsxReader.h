#pragma once

#include "exchange/readers/ExcelNumberFormat.h"
#include "exchange/readers/SheetReader.h"

#include <QHash>
#include <vector>

struct zip;
class QXmlStreamReader;

// Excel 2007 and later workbooks: a zip of XML parts, read with libzip and
// QXmlStreamReader.
class XlsxReader : public SheetReader {
public:
    explicit XlsxReader(const QString& path);
    ~XlsxReader() override;
    QStringList sheetNames() const override { return m_names; }
    QStringList hiddenSheets() const override { return m_hidden; }
    SheetTable read(const QString& sheet) override;

private:
    QByteArray part(const QString& name) const;
    // Relationship targets of a part by id, and the first target of a type.
    QHash<QString, QString> relationships(const QString& partName,
                                          QHash<QString, QString>* byType) const;
    void readWorkbook();
    void readSharedStrings(const QString& name);
    void readStyles(const QString& name);
    QVariant number(const QString& text, int style) const;
    // The value of the cell the reader stands on, read to its end.
    QVariant cellValue(QXmlStreamReader& xml, const QString& type, int style) const;

    QString m_path;
    zip* m_zip = nullptr;
    // Part names by their lower-case form: OPC names ignore case.
    QHash<QString, qint64> m_parts;
    QStringList m_names;
    QStringList m_hidden;
    QStringList m_sheetParts;
    QStringList m_strings;
    std::vector<ExcelNumberFormat::Format> m_styleFormats;
    bool m_date1904 = false;
};
