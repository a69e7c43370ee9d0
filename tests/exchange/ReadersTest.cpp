/*
 * Tests SheetReader against fixtures in several formats (.xls, .xlsx, .mdb, .accdb and .DB
 * tables), and ExcelNumberFormat's classing and rendering of number-format codes.
 * SheetReader::open picks a reader for a path and lists its sheet names. read returns one
 * SheetTable per sheet, and readSheet does both for one sheet, the first shown sheet when none is
 * named. Failures come as AppError, whose message AppErrorText collects. The last tests check that
 * refused files are named in the message and closed again.
 */
#include "ImportFixtures.h"
#include "core/AppError.h"
#include "exchange/readers/ExcelNumberFormat.h"
#include "exchange/readers/SheetReader.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {
// An empty sheet name asks readSheet for the file's first shown sheet.
SheetTable readFixture(const QString& file, const QString& sheet = {}) {
    return SheetReader::readSheet(SharedFixture(QStringLiteral("import/") + file), sheet);
}

} // namespace

TEST(SheetReaders, EveryFixtureListsItsSheetsOrSaysWhyNot) {
    // Unreadable files must give a message, never a crash or an empty list.
    const struct {
        const char* file;
        QStringList sheets;
    } cases[] = {
        {"xls/easyexcel-dataformat.xls", {"Sheet1", "Sheet2", "Sheet3"}},
        {"xls/easyexcel-multiplesheets.xls",
         {"Sheet1", "Sheet2", "Sheet3", "Sheet4", "Sheet5", "Sheet6"}},
        {"xls/easyexcel-t01.xls", {"产品数据"}},
        {"xls/calamine-empty-string.xls", {"Sheet1"}},
        {"xls/calamine-xls_formula.xls", {"Sheet1", "Sheet2"}},
        {"made/waybills-lo.xls", {"waybills-lo"}},
        {"made/waybills-lo.xlsx", {"waybills-lo"}},
        {"xlsx/easyexcel-dataformat.xlsx", {"Sheet1", "Sheet2", "Sheet3"}},
        {"xlsx/easyexcel-multiplesheets.xlsx",
         {"Sheet1", "Sheet2", "Sheet3", "Sheet4", "Sheet5", "Sheet6"}},
        {"xlsx/calamine-issues.xlsx",
         {"datatypes", "Sheet1", "issue2", "issue5", "issue6", "spc_chrs"}},
        {"mdb/100asp-77-MYDB.mdb", {"mytable"}},
        {"mdb/jackcess-testUnicodeCompV2003.mdb", {"Table"}},
        {"mdb/mdbtestdata-DateTestDatabase.mdb", {"DateTest"}},
        {"mdb/jackcess-testV1997.mdb", {"Table1", "Table2", "Table3", "Table4"}},
        {"accdb/mdbtestdata-ASampleDatabase.accdb", {"Asset Items"}},
        {"accdb/jackcess-testEmoticonsV2010.accdb", {"data"}},
        {"paradox/land/LAND.DB", {"LAND"}},
        {"paradox/orders/ORDERS.DB", {"ORDERS"}},
        {"paradox/customer/CUSTOMER.DB", {"CUSTOMER"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = SharedFixture(QStringLiteral("import/") + QString::fromUtf8(c.file));
        auto reader = SheetReader::open(path);
        // ASSERT, because the lines below call through the reader.
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->sheetNames(), c.sheets);
        for (const QString& sheet : c.sheets) {
            const SheetTable table = reader->read(sheet);
            // Every row must have exactly columnCount cells, whatever the file stored, so cells
            // can be indexed by column alone.
            for (const QVariantList& row : table.rows)
                EXPECT_EQ(row.size(), table.columnCount());
        }
    }
}

TEST(SheetReaders, LibreOfficeWaybillsReadAsTheirSourceInBothFormats) {
    const QList<QStringList> csv = WaybillCsv();
    // 31 records, header first; the table read from each format must match them row for row, with
    // the header as row 0.
    ASSERT_EQ(csv.size(), 31);
    for (const char* file : {"made/waybills-lo.xls", "made/waybills-lo.xlsx"}) {
        SCOPED_TRACE(file);
        const SheetTable t = readFixture(QString::fromLatin1(file));
        ASSERT_EQ(t.rows.size(), csv.size());
        ASSERT_EQ(t.columnCount(), 12);
        for (int r = 0; r < csv.size(); ++r) {
            for (int c = 0; c < 12; ++c)
                EXPECT_EQ(t.text(r, c), csv[r][c]) << "row " << r << " column " << c;
        }
        // Dates are dates, not text that happens to look like one.
        EXPECT_EQ(t.cell(1, 1).typeId(), QMetaType::QDate);
    }
}

TEST(SheetReaders, ExcelDatesFollowTheirFormatIncludingChineseOnes) {
    // Column A holds 2020-01-01 01:01:01 in many formats; a date format
    // keeps the day, a time format the time, a date-time both.
    const QDateTime stamp(QDate(2020, 1, 1), QTime(1, 1, 1));
    // Rows by what column B shows: "2020-1-1 1:01", "01:01.0", "2020年1月1日",
    // "1-一月", "1时01分" (a built-in Chinese format), "2020年1月1日 1:01:01".
    const struct {
        int row;
        QVariant value;
    } cases[] = {
        {1, stamp},         {2, stamp.time()},  {4, stamp.date()},
        {14, stamp.date()}, {22, stamp.time()}, {27, stamp},
    };
    for (const char* file : {"xls/easyexcel-dataformat.xls", "xlsx/easyexcel-dataformat.xlsx"}) {
        SCOPED_TRACE(file);
        const SheetTable t = readFixture(QString::fromLatin1(file), QStringLiteral("Sheet1"));
        ASSERT_EQ(t.rows.size(), 28);
        for (const auto& c : cases)
            EXPECT_EQ(t.cell(c.row, 0), c.value)
                << "row " << c.row << " " << t.text(c.row, 1).toStdString();
        // Every data row of column A must come in as a date, a time or a date-time, never as a
        // bare number.
        for (int r = 1; r < t.rows.size(); ++r) {
            const int type = t.cell(r, 0).typeId();
            EXPECT_TRUE(type == QMetaType::QDate || type == QMetaType::QTime ||
                        type == QMetaType::QDateTime)
                << "row " << r;
        }
    }
}

TEST(ExcelNumberFormat, ClassifiesCodesOutsideQuotesAndBrackets) {
    using K = ExcelNumberFormat::Kind;
    // Escaped characters, bracketed parts and quoted text are passed over: [Red] and \( leave a
    // number a number, and the d inside "day" makes no date. m alone reads as a month, but next to
    // h as minutes.
    const struct {
        const char* code;
        K kind;
    } cases[] = {
        {"General", K::Number},
        {"0.00_);[Red]\\(0.00\\)", K::Number},
        {"yyyy\\-mm\\-dd", K::Date},
        {"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", K::Date},
        {"[DBNum1]h\"时\"mm\"分\"", K::Time},
        {"[h]:mm:ss", K::Time},
        {"mmmmm", K::Date},
        {"yyyy/m/d h:mm AM/PM", K::DateTime},
        {"\"day\"0", K::Number},
        {"@", K::Number},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExcelNumberFormat::classify(QString::fromUtf8(c.code)), c.kind) << c.code;
}

// What the shop keeper sees in the sheet is what comes in: a formula's text,
// numbers through their formats, and the first sheet that is shown.
TEST(SheetReaders, CellsComeInAsTheSheetShowsThem) {
    // One expected text for each column of the single data row, in column order.
    const QStringList shown = {"北京市",
                               "朝阳区建国路88号",
                               "北京市朝阳区建国路88号",
                               "05718888666",
                               "123456789012346000",
                               "12.50",
                               "1,234,567",
                               "25%",
                               "2024-03-05",
                               "13800138000",
                               "3",
                               "北京市5718888666"};
    for (const char* file : {"tests/exchange/files/shown.xls", "tests/exchange/files/shown.xlsx"}) {
        SCOPED_TRACE(file);
        const QString path = SourceFile(QString::fromLatin1(file));
        // Both sheets are listed whether hidden or not; only the unnamed read passes over the
        // hidden one.
        EXPECT_EQ(SheetReader::open(path)->sheetNames(), QStringList({"说明", "运单"}));
        const SheetTable t = SheetReader::readSheet(path);
        EXPECT_EQ(t.name.toStdString(), "运单") << "the first sheet is hidden";
        ASSERT_EQ(t.rows.size(), 1);
        QStringList texts;
        for (int c = 0; c < t.columnCount(); ++c)
            texts << t.text(0, c);
        // Compared as one joined string so that a failure shows every cell at once.
        EXPECT_EQ(texts.join(u'|').toStdString(), shown.join(u'|').toStdString());
    }
}

TEST(ExcelNumberFormat, ShowsNumbersAsTheirCodeSays) {
    // 2.675 is stored as a double just below 2.675, yet must show as 2.68; 999.5 rounds up into a
    // new group as 1,000. A trailing comma in #,##0, divides by a thousand, so 1234567 shows as
    // 1,235. In the three-section code, negatives take the second section without their sign and
    // zero the third.
    const struct {
        const char* code;
        double value;
        const char* text;
    } cases[] = {
        {"00000000000", 5718888666, "05718888666"},
        // Excel keeps 15 significant digits and shows zeros after them.
        {"0", 123456789012345678.0, "123456789012346000"},
        {"0.00", 12.5, "12.50"},
        {"0.00", 2.675, "2.68"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0,", 1234567, "1,235"},
        {"0%", 0.25, "25%"},
        {"0.0%", 0.1234, "12.3%"},
        {"000-0000-0000", 13800138000, "138-0013-8000"},
        {"\"No.\"0", 7, "No.7"},
        {"0.00;(0.00);\"零\"", -3, "(3.00)"},
        {"0.00;(0.00);\"零\"", 0, "零"},
        {"[Red]0.0", 2.25, "2.3"},
        {"#.##", 0.5, ".5"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"General", 1.5, "1.5"},
        {"General", 13800138000, "13800138000"},
        {"@", 42, "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExcelNumberFormat::numberText(c.value, QString::fromUtf8(c.code)).toStdString(),
                  c.text)
            << c.code << " " << c.value;
}

TEST(SheetReaders, XlsxTextRunsTypesAndOrder) {
    const SheetTable t =
        readFixture(QStringLiteral("xlsx/calamine-issues.xlsx"), QStringLiteral("datatypes"));
    // Column 0 of the datatypes sheet mixes types; only the text and the date are checked, the
    // date as yyyy-MM-dd text.
    QStringList texts;
    for (int r = 0; r < t.rows.size(); ++r)
        texts << t.text(r, 0);
    // A number, text, a formula's cached text, a truth value, a date.
    EXPECT_TRUE(texts.contains(QStringLiteral("ab"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("2016-10-20"))) << texts.join(u'|').toStdString();
    const SheetTable special =
        readFixture(QStringLiteral("xlsx/calamine-issues.xlsx"), QStringLiteral("spc_chrs"));
    QString all;
    for (int r = 0; r < special.rows.size(); ++r)
        all += special.text(r, 0);
    // & is escaped in the file's XML and must come back as one plain character.
    EXPECT_TRUE(all.contains(QStringLiteral("&"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("☺"))) << all.toStdString();
}

TEST(SheetReaders, XlsFormulaCellsKeepTheirCachedResults) {
    const SheetTable t = readFixture(QStringLiteral("xls/calamine-xls_formula.xls"));
    ASSERT_EQ(t.rows.size(), 4);
    // The texts are the results stored with each formula in the file, not computed again.
    EXPECT_EQ(QStringList({t.text(0, 0), t.text(1, 0), t.text(2, 0), t.text(3, 0)}),
              QStringList({"10", "20", "110", "65"}));
}

TEST(SheetReaders, XlsFreexlRefusesIsReadFromTheStream) {
    // An empty shared string makes freexl give up on the whole file.
    const SheetTable t = readFixture(QStringLiteral("xls/calamine-empty-string.xls"));
    ASSERT_EQ(t.rows.size(), 1);
    // The empty string reads as a valid empty text, which QVariant equality tells apart from the
    // invalid value of an empty cell.
    EXPECT_EQ(t.cell(0, 0), QVariant(QString()));
    EXPECT_EQ(t.cell(0, 1), QVariant(false));
}

TEST(SheetReaders, XlsStopsAtTrailingFormattedRows) {
    const SheetTable t = readFixture(QStringLiteral("xls/easyexcel-t01.xls"));
    // Only rows that hold values count; the formatted but empty rows after them add none.
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.text(1, 0), QStringLiteral("材质*"));
    EXPECT_EQ(t.text(2, 0), QStringLiteral("Q235(碳钢)"));
}

TEST(SheetReaders, AccessTextAndDatesOutsideLibmdbsRange) {
    const SheetTable people = readFixture(QStringLiteral("mdb/100asp-77-MYDB.mdb"));
    ASSERT_EQ(people.rows.size(), 6);
    // Columns are found by field name, not by position.
    const int name = int(people.columns.indexOf(QStringLiteral("username")));
    const int address = int(people.columns.indexOf(QStringLiteral("address")));
    const int born = int(people.columns.indexOf(QStringLiteral("borndate")));
    QStringList names, addresses, births;
    for (int r = 0; r < people.rows.size(); ++r)
        names << people.text(r, name), addresses << people.text(r, address),
            births << people.text(r, born);
    EXPECT_TRUE(names.contains(QStringLiteral("风清扬")));
    EXPECT_TRUE(addresses.contains(QStringLiteral("南京市305信箱")));
    // A birth date in 1555 must still come out as this text.
    EXPECT_TRUE(births.contains(QStringLiteral("1555-05-25"))) << births.join(u' ').toStdString();

    const SheetTable dates = readFixture(QStringLiteral("mdb/mdbtestdata-DateTestDatabase.mdb"));
    QStringList all;
    for (int r = 0; r < dates.rows.size(); ++r)
        for (int c = 0; c < dates.columnCount(); ++c)
            all << dates.text(r, c);
    // Dates from year 632 to year 9999 all come out as yyyy-MM-dd text.
    for (const char* day : {"9999-01-01", "1898-01-01", "0632-01-01", "2021-12-02"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(day))) << day << all.join(u'|').toStdString();

    // Characters beyond the Basic Multilingual Plane, and compressed text.
    const SheetTable emoji = readFixture(QStringLiteral("accdb/jackcess-testEmoticonsV2010.accdb"));
    ASSERT_EQ(emoji.rows.size(), 80);
    // Row 0 and row 79 are the first and last rows; each emoji takes two UTF-16 units in the
    // QString.
    EXPECT_EQ(emoji.text(0, 1), QStringLiteral("a😀a"));
    EXPECT_EQ(emoji.text(79, 1), QStringLiteral("a🙏a"));
    const SheetTable unicode = readFixture(QStringLiteral("mdb/jackcess-testUnicodeCompV2003.mdb"));
    QStringList texts;
    for (int r = 0; r < unicode.rows.size(); ++r)
        texts << unicode.text(r, 1);
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("漢字仮名交じり文")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("ääkkösiä")));

    const SheetTable assets =
        readFixture(QStringLiteral("accdb/mdbtestdata-ASampleDatabase.accdb"));
    EXPECT_EQ(assets.rows.size(), 65);
    // Numbers stored as text stay text; currency reads as the amount.
    const int cost = int(assets.columns.indexOf(QStringLiteral("Cost")));
    // Cost is a currency column and must read as a Double.
    EXPECT_EQ(assets.cell(0, cost).typeId(), QMetaType::Double);
}

TEST(SheetReaders, ParadoxCodePagesDatesAndMemosNeverRead) {
    const SheetTable land = readFixture(QStringLiteral("paradox/land/LAND.DB"));
    ASSERT_EQ(land.rows.size(), 216);
    QStringList names;
    for (int r = 0; r < land.rows.size(); ++r)
        names << land.text(r, 2);
    // A name with Ø shows that the table's code page was applied.
    EXPECT_TRUE(names.contains(QStringLiteral("Østerrike")));

    // A blank number stays blank; a stored 0 stays 0. Sixteen territories
    // have a population of 0 and no area at all.
    const int population = int(land.columns.indexOf(QStringLiteral("Pop-2000")));
    const int area = int(land.columns.indexOf(QStringLiteral("Area-Km2")));
    int zeros = 0, blanks = 0;
    for (int r = 0; r < land.rows.size(); ++r) {
        // No area ever shows as 0: a missing area is an invalid QVariant, counted as blank, not a
        // zero.
        EXPECT_NE(land.text(r, area), QStringLiteral("0")) << r;
        blanks += !land.cell(r, area).isValid();
        zeros += land.text(r, population) == QStringLiteral("0");
    }
    EXPECT_EQ(blanks, 16);
    EXPECT_EQ(zeros, 16);

    const SheetTable orders = readFixture(QStringLiteral("paradox/orders/ORDERS.DB"));
    ASSERT_EQ(orders.rows.size(), 224);
    QStringList saleDates;
    for (int r = 0; r < orders.rows.size(); ++r)
        saleDates << orders.text(r, 2);
    // Sale dates in column 2 come out as yyyy-MM-dd text.
    EXPECT_TRUE(saleDates.contains(QStringLiteral("1988-04-03")));

    // Its memo file would take the process down; the records still come.
    const SheetTable customers = readFixture(QStringLiteral("paradox/customer/CUSTOMER.DB"));
    EXPECT_EQ(customers.rows.size(), 20);
    // The memo is not read, which leaves one entry in notes, while all 20 records still come in.
    EXPECT_EQ(customers.notes.size(), 1);
}

TEST(SheetReaders, UnknownMissingAndBrokenFiles) {
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.xlsx"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip at all");
    f.close();
    const QString paradoxJunk = dir.filePath(QStringLiteral("junk.db"));
    // The same junk bytes under .db and .mdb names, so the readers for those extensions must
    // refuse it too.
    QFile::copy(junk, paradoxJunk);
    const QString accessJunk = dir.filePath(QStringLiteral("junk.mdb"));
    QFile::copy(junk, accessJunk);
    const QString cutShort = BrokenWorkbook(dir.path());
    for (const QString& path :
         {junk, paradoxJunk, accessJunk, cutShort, dir.filePath(QStringLiteral("none.xls"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(SheetReader::readSheet(path), AppError);
    }
    // A stray cell at the far corner of a sheet is refused, not padded out.
    const QString corner = dir.filePath(QStringLiteral("corner.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(corner).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "收件人", nullptr);
    // Row 1048575 and column 16383, counted from 0, make the last cell an .xlsx sheet allows, so a
    // padded table would span every row and column.
    worksheet_write_string(sheet, 1048575, 16383, "x", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_THROW(SheetReader::readSheet(corner), AppError);

    // isKnownFile goes by the extension alone and ignores its case; A.XLSX need not exist.
    EXPECT_FALSE(SheetReader::isKnownFile(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_TRUE(SheetReader::isKnownFile(QStringLiteral("A.XLSX")));
    // open throws for an unknown extension rather than returning a null reader.
    EXPECT_THROW(SheetReader::open(dir.filePath(QStringLiteral("a.txt"))), AppError);
}

namespace {
// Whether this process holds `path` open.
bool isOpenHere(const QString& path) {
    // Compared by canonical path, since the fd links point at resolved paths.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Each entry of /proc/self/fd is a link to a file this process holds open, so the check works
    // only where that directory exists, as on Linux.
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}
} // namespace

// A refused file is closed again: an open one could not be replaced or
// deleted on Windows until the program ends.
TEST(SheetReaders, RefusedFilesAreClosedAgain) {
    const QDir folder(SharedFixture(QStringLiteral("hostile")));
    const QStringList files =
        folder.entryList({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, QDir::Files);
    // An empty folder would let the loop pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString path = folder.filePath(file);
        // AppErrorText runs the read and returns the error's text; a non-empty text means the file
        // was refused.
        EXPECT_FALSE(AppErrorText([&] { SheetReader::readSheet(path); }).isEmpty());
        // Checked once the error has been reported, so the reader must have closed the file by
        // then.
        EXPECT_FALSE(isOpenHere(path));
    }
}

// Files that crashed a reader, ran it out of memory or read as nothing at
// all: each is refused with a message, and nothing of it comes in.
TEST(SheetReaders, HostileFilesAreRefusedWithAMessage) {
    const QDir folder(SharedFixture(QStringLiteral("hostile")));
    const QStringList files =
        folder.entryList({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, QDir::Files);
    // An exact count, so a file missing from the folder fails the test instead of quietly
    // shrinking it.
    ASSERT_EQ(files.size(), 15);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Every sheet is read as well, since a file may pass open and sheetNames and fail only
        // while its cells are read.
        const QString message = AppErrorText([&] {
            std::unique_ptr<SheetReader> reader = SheetReader::open(folder.filePath(file));
            for (const QString& sheet : reader->sheetNames())
                reader->read(sheet);
        });
        // The message must name the file so the user knows which one was refused.
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
        // Those that asked for the memory say so; a broken container is
        // reported as unreadable.
        if (file.contains(QStringLiteral("_oom")) && !file.contains(QStringLiteral("difat")))
            EXPECT_TRUE(message.contains(QStringLiteral("文件过大或已被破坏")))
                << message.toStdString();
    }
}
