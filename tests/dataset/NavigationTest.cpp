/*
 * Exercises DataSet navigation together with the DataRoutines and SqlDialect helpers that reopen
 * it or rewrite its statement: RefreshAndLocate, ApplyFilter, sorting, named placeholders,
 * SumOfQuery and bookmarks. A last test checks paging of read-only data sets. The fixture inserts
 * four rows out of FNo order. It records the FNo of every afterScroll in scrolled, which lets
 * tests count scroll events.
 */
#include "DataSetFixture.h"

#include "core/DataRoutines.h"
#include "core/SqlDialect.h"

namespace {

class DataSetNavigation : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        // The rows go in as B2, C3, A1, D4, so only the statement's order by FNo yields A1..D4.
        // qty, andNo and toName are chosen so that each filter case below selects a different set.
        for (const auto& [fno, ship, qty, andNo, name] : {std::tuple{"B2", 1, 2.5, 2, "x"},
                                                          {"C3", 1, 3.0, 3, "ABC"},
                                                          {"A1", 1, 100.0, 1, "ABC"},
                                                          {"D4", 2, 50.0, 4, "y"}})
            exec("insert into expressList(FNo,shipType,qty,andNo,toName) values(?,?,?,?,?)",
                 {fno, ship, qty, andNo, name});
        ds.setSql("select * from expressList order by FNo");
        ds.setTableName("expressList");
        ds.setKeyField("ID");
        ds.afterScroll = [this](DataSet& d) { scrolled << d.value("FNo").toString(); };
    }

    DataSet ds;
    QStringList scrolled;
};

TEST_F(DataSetNavigation, WalksRowsWithBofAndEof)
{
    ds.open();
    QStringList seen;
    // The loop ends past the last row: eof is true while recNo stays at 3, the last row's index.
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.value("FNo").toString();
    EXPECT_EQ(seen, (QStringList{"A1", "B2", "C3", "D4"}));
    EXPECT_EQ(ds.recNo(), 3);
    // Walking back from last() removes one entry per row until bof; an empty list shows that prior
    // visited all four rows.
    for (ds.last(); !ds.bof(); ds.prior())
        seen.removeLast();
    EXPECT_TRUE(seen.isEmpty());

    DataSet empty;
    empty.setSql("select * from expressList where 1=0");
    empty.open();
    // An empty result is bof and eof at once and has no current row, hence recNo -1.
    EXPECT_TRUE(empty.bof() && empty.eof());
    EXPECT_EQ(empty.recNo(), -1);
    EXPECT_TRUE(IsDataSetEmpty(&empty));
    // IsDataSetEmpty treats a null pointer and a closed data set as empty too.
    EXPECT_TRUE(IsDataSetEmpty(nullptr));
    EXPECT_FALSE(IsDataSetEmpty(&ds));
    ds.close();
    EXPECT_TRUE(IsDataSetEmpty(&ds));
}

TEST_F(DataSetNavigation, RefreshAndLocateReturnsToTheRowWithoutScrollingThroughTheReopen)
{
    ds.open();
    ds.locate("FNo", "C3");
    // 'A0' sorts first, so after the reopen C3 moves from index 2 to index 3. Returning to the old
    // position would land on B2.
    exec("insert into expressList(FNo) values('A0')");
    scrolled.clear();
    // afterScroll is expected to be detached during the reopen and restored afterwards, so the row
    // the reopen lands on first is never recorded.
    RefreshAndLocate(ds, "ID");
    EXPECT_EQ(ds.value("FNo").toString(), "C3");
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(scrolled, QStringList{"C3"}) << "only the locate scrolls";

    // An explicit key is found without regard to case.
    RefreshAndLocate(ds, "FNo", QStringLiteral("b2"));
    EXPECT_EQ(ds.value("FNo").toString(), "B2");
    ASSERT_TRUE(ds.afterScroll);
}

TEST_F(DataSetNavigation, RefreshAndLocateReattachesTheHandlerWhenTheReopenFails)
{
    ds.open();
    // A reopen that throws leaves the data set closed, yet afterScroll must still be reattached.
    ds.setSql("select * from noSuchTable");
    EXPECT_THROW(RefreshAndLocate(ds, "ID"), AppError);
    EXPECT_FALSE(ds.isActive());
    ASSERT_TRUE(ds.afterScroll);

    ds.setSql("select * from expressList order by FNo");
    scrolled.clear();
    RefreshAndLocate(ds, "ID");
    EXPECT_TRUE(ds.isActive()) << "a closed data set is simply opened";
    // The only scroll recorded is the open's move to the first row, A1.
    EXPECT_EQ(scrolled, QStringList{"A1"});
}

TEST_F(DataSetNavigation, ApplyFilterDropsOnlyALeadingAndWord)
{
    struct Case {
        QString given, filter;
        QStringList rows;
    };
    // Each case pairs a condition with the filter text expected once a leading 'and' word is
    // dropped. "AND(" loses its keyword despite the case and the missing space. "andNo" is a
    // column name, and the last case has 'and' only in the middle.
    const Case cases[] = {
        {"  and qty > 2.5", " qty > 2.5", {"A1", "C3", "D4"}},
        {"AND(shipType=1)", "(shipType=1)", {"A1", "B2", "C3"}},
        {"andNo = 2", "andNo = 2", {"B2"}},
        {"qty<3 and shipType=1", "qty<3 and shipType=1", {"B2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        ApplyFilter(ds, SqlCondition(c.given), true);
        EXPECT_EQ(ds.filter().text(), c.filter);
        EXPECT_TRUE(ds.filtered());
        EXPECT_EQ(column(ds, "FNo"), c.rows);
    }
    // Without reopening, the filter still applies and the row is kept.
    ApplyFilter(ds, SqlCondition(), false);
    ds.locate("FNo", "B2");
    ApplyFilter(ds, SqlCondition("and FNo<>?", {"A1"}), false);
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"B2", "C3", "D4"}));
    EXPECT_EQ(ds.value("FNo").toString(), "B2");
}

TEST_F(DataSetNavigation, FilterValuesAreBoundAfterTheStatementsOwn)
{
    // A keyword that would end a spliced literal matches nothing instead of
    // widening the filter; the statement's own value keeps its place.
    ds.setSql("select * from expressList where shipType=:ship", {1});
    ds.open();
    // The quoted text is bound as one like pattern and so matches no FNo.
    ApplyFilter(ds, SqlCondition("and FNo like ?", {"x' or '1'='1"}), true);
    EXPECT_TRUE(column(ds, "FNo").isEmpty());
    // Conditions joined by + keep their values in order: like '%3' and qty>2 leave only C3 among
    // the shipType 1 rows.
    ApplyFilter(ds, SqlCondition("and FNo like ?", {"%3"}) + SqlCondition("and qty>?", {2}), true);
    EXPECT_EQ(column(ds, "FNo"), QStringList{"C3"});
}

TEST_F(DataSetNavigation, SortWrapsTheStatementAndKeepsItsValuesBound)
{
    ds.setSql("select * from expressList where shipType=:ship order by FNo", {1});
    // The sort overrides the statement's order by. For shipType 1, qty descending gives A1 (100),
    // C3 (3), B2 (2.5).
    ds.setSort("qty DESC");
    ds.open();
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"A1", "C3", "B2"}));
    // The 'ABC' rows come first, ordered by qty as C3 (3) then A1 (100); B2 with 'x' follows.
    ds.setSort("toName, qty");
    ds.requery();
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"C3", "A1", "B2"}));
    // An empty sort falls back to the statement's own order by FNo.
    ds.setSort({});
    ds.requery();
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"A1", "B2", "C3"}));
}

TEST_F(DataSetNavigation, NamedPlaceholdersAndDoubledColons)
{
    struct Case {
        QString sql, positional;
    };
    // Named :a and :b_2 become ?. Doubled colons collapse to one outside quotes and stay doubled
    // inside a quoted literal. Colons inside brackets, double quotes, or single-quoted text with
    // doubled quotes are left alone.
    const Case cases[] = {
        {"where a=:a and b = :b_2", "where a=? and b = ?"},
        {"where d>='2026-12-06 00::00::00'", "where d>='2026-12-06 00::00::00'"},
        {"where d>=2026-12-06 00::00::00", "where d>=2026-12-06 00:00:00"},
        {"where [x:y]=:v and \"p:q\"=?", "where [x:y]=? and \"p:q\"=?"},
        {"select 'it''s :x' from t where x=:x", "select 'it''s :x' from t where x=?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlDialect::positional(c.sql), c.positional) << c.sql.toStdString();

    // The three values bind to :no, :name and :x in order, and '12:30' stays a literal. toName='x'
    // matches B2, and '12:30'<>'t' holds, so B2 and D4 come back.
    OpenQueryParams(ds,
                    "select FNo from expressList where FNo=:no or (toName=:name and '12:30'<>:x)",
                    {"D4", "x", "t"});
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"B2", "D4"}));
}

TEST_F(DataSetNavigation, SumOfQueryUsesTheSameValuesAndKeepsQuotedTextIntact)
{
    ds.setSql("select qty, FNo as FOrderNo from expressList where toName<>'ABC' and shipType=?"
              " ORDER BY FNo",
              {1});
    ds.open();
    // Only B2 has shipType 1 and a toName other than 'ABC', so the sum is 2.5. The alias FOrderNo
    // and the quoted 'ABC' must both survive the rewrite of the select list.
    EXPECT_DOUBLE_EQ(SumOfQuery(ds, "sum(qty)", -1), 2.5);
    EXPECT_DOUBLE_EQ(SumOfQuery(ds, "count(FOrderNo)", -1), 1);
    ds.setSql(ds.sql(), {9});
    // With 9 bound there are no rows. A plain column therefore yields the default, while an
    // aggregate still returns one row.
    EXPECT_DOUBLE_EQ(SumOfQuery(ds, "qty", -1), -1) << "no row: the default";
    EXPECT_DOUBLE_EQ(SumOfQuery(ds, "sum(qty)", -1), 0)
        << "a sum over no rows is empty, not absent";
    ds.setSql("select * from expressList where shipType in (select shipType from expressList"
              " order by qty) and toName='ABC'");
    // The order by inside the subquery must stay put. The 'ABC' rows are A1 with 100 and C3 with
    // 3, giving 103.
    EXPECT_DOUBLE_EQ(SumOfQuery(ds, "sum(qty)", -1), 103);
    ds.setSql("select * from noSuchTable");
    EXPECT_THROW(SumOfQuery(ds, "sum(qty)", 0), AppError);
}

TEST_F(DataSetNavigation, BookmarksFindRowsByKeyOrPosition)
{
    ds.open();
    // The bookmark is taken on C3 at index 2. Deleting A1 and requerying moves C3 to index 1, so
    // it must be found again by its ID.
    ds.locate("FNo", "C3");
    const DataSet::Bookmark mark = ds.bookmark();
    exec("delete from expressList where FNo='A1'");
    ds.requery();
    EXPECT_EQ(ds.value("FNo").toString(), "C3");
    ds.first();
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.value("FNo").toString(), "C3");

    // Without a key field the bookmark keeps a position. After the deletion, index 1 is C3.
    DataSet keyless;
    keyless.setSql("select FNo from expressList order by FNo");
    keyless.open();
    keyless.moveTo(1);
    const DataSet::Bookmark pos = keyless.bookmark();
    keyless.first();
    EXPECT_TRUE(keyless.gotoBookmark(pos));
    EXPECT_EQ(keyless.value("FNo").toString(), "C3");
}

} // namespace

// A print job walks a paged data set from first to last and looks back a
// row; a window or grid may jump about. Either way every row must read as
// the whole data set reads it.
TEST_F(DataSetFixture, PagedReadOnlyRowsReadLikeTheWholeResult)
{
    // Eleven rows N00..N10 with qty 0..10. The qty >= 1 filter leaves ten rows, listed from N10
    // down to N01.
    for (int i = 0; i < 11; ++i)
        exec("insert into expressList(FNo,qty) values(?,?)",
             {QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), i});
    const auto make = [](int pageRows) {
        auto ds = std::make_unique<DataSet>();
        ds->setSql("select * from expressList where qty >= ? order by FNo desc", {1});
        ds->setReadOnly(true);
        ds->setKeyField("ID");
        // 0 reads the whole result at once; 2 makes the copy fetch pages of two rows.
        ds->setPageRows(pageRows);
        ds->open();
        return ds;
    };
    auto whole = make(0);
    auto paged = make(2);
    // recordCount must report all ten rows even though only one page has been read.
    ASSERT_EQ(paged->recordCount(), 10);
    EXPECT_EQ(column(*paged, "FNo"), column(*whole, "FNo"));

    QStringList walked;
    for (paged->first(); !paged->eof(); paged->next()) {
        walked << paged->value("FNo").toString();
        // Each row is followed by a step back and forward again, as a print job does, so crossing
        // a page boundary backwards must not lose the place. The walk ends on index 9.
        if (paged->recNo() > 0) {
            paged->moveTo(paged->recNo() - 1);
            paged->next();
        }
    }
    EXPECT_EQ(walked, column(*whole, "FNo"));
    EXPECT_EQ(paged->recNo(), 9);

    const int fno = paged->fieldIndex("FNo");
    // Reads by index in scattered order, with 3 read twice, must match whichever page happens to
    // be loaded.
    for (int row : {7, 0, 9, 3, 3, 8, 1})
        EXPECT_EQ(paged->value(row, fno), whole->value(row, fno)) << row;

    // In descending order N10..N06 take indexes 0..4, so N05 is at 5.
    ASSERT_TRUE(paged->locate("FNo", "N05"));
    const DataSet::Bookmark mark = paged->bookmark();
    paged->last();
    ASSERT_TRUE(paged->gotoBookmark(mark));
    EXPECT_EQ(paged->value("FNo").toString(), "N05");
    EXPECT_EQ(paged->recNo(), 5);

    // Only read-only data sets are paged: an editable one keeps every row.
    DataSet editable;
    editable.setSql("select * from expressList order by FNo");
    editable.setTableName("expressList");
    editable.setKeyField("ID");
    editable.setPageRows(2);
    editable.open();
    editable.moveTo(5);
    editable.setValue("toName", "x");
    editable.post();
    EXPECT_EQ(rows("select toName from expressList where FNo='N05'"), QStringList{"x"});

    DataSet none;
    none.setSql("select * from expressList where 1=0");
    none.setReadOnly(true);
    none.setPageRows(2);
    none.open();
    EXPECT_TRUE(none.isEmpty() && none.eof());
    EXPECT_EQ(none.recNo(), -1);
}
