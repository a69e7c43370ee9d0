/*
 * Builds shared import fixtures. WaybillCsv parses the CSV source of the waybill workbooks so
 * reader tests can compare cell by cell, and BrokenWorkbook writes a truncated .xls copy.
 */
#include "ImportFixtures.h"

#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

// A CSV reader for the one fixture: quoted fields with doubled quotes and
// line breaks inside.
QList<QStringList> WaybillCsv() {
    QFile f(SharedFixture(QStringLiteral("import/made/waybills-lo.csv")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Inside quotes a doubled quote adds one quote, and commas and line breaks are kept; outside,
    // a comma ends a field and '\n' ends the record. The line "a ""b""",c gives the fields a "b"
    // and c.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field, field.clear();
        } else if (c == u'\n') {
            record << field, field.clear();
            records << record, record.clear();
        } else {
            field += c;
        }
    }
    return records;
}

QString BrokenWorkbook(const QString& folder) {
    QFile whole(SharedFixture(QStringLiteral("import/made/waybills-lo.xls")));
    EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString path = folder + QStringLiteral("/broken.xls");
    QFile cut(path);
    EXPECT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first half of the bytes is copied; both files close as their QFile objects go out
    // of scope on return.
    cut.write(whole.read(whole.size() / 2));
    return path;
}
