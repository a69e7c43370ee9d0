/*
 * Tests BrowseFilter's field list, its conditions and the SQL it builds, by running that SQL
 * against five stored waybills. SetUp registers two user columns in customField, calls
 * PrepareDatabase, stores waybills at known day offsets with a weight each, and hands the filter
 * the working columns plus the user columns ordered by caption. found() opens a read-only DataSet
 * on filter.sql(columns) with filter.values() bound and lists the numbers in the statement's
 * order. listed() renders each condition as caption=value, so each case checks both the rows
 * matched and what the user is shown.
 */
#include "EditorFixture.h"

#include "core/DataSet.h"
#include "waybills/logic/BrowseFilter.h"

#include <QDate>
#include <functional>

namespace {

// The browse filter run against stored waybills: every case adds its
// conditions to a fresh filter and reads which numbers the statement finds.
class BrowseFilterTest : public EditorFixture {
protected:
    // The customField rows go in before PrepareDatabase; the add helper below then writes
    // user_weight on each waybill.
    void SetUp() override {
        EditorFixture::SetUp();
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
                "expression) values('expressList','user_weight','重量','Money',0,'')");
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
                "expression) values('expressList','user_aanote','附言','VarChar',0,'')");
        TdmMain::PrepareDatabase();
        addCompany(1, "顺丰");
        addCompany(2, "圆通");
        // 10:00 today, so day offsets land at known times: A1 today, A2 three days back, C1 twenty
        // days back.
        const QDateTime now(today, QTime(10, 0));
        add(1, "A1", "张三", now, 1.5);
        add(1, "A2", "O'Brien", now.addDays(-3), 12);
        // 10:00 minus 36000 seconds is 00:00, exactly seven days back. The "period" and "reset"
        // cases still find B1, so a start date takes in the whole of its first day.
        add(2, "B1", "张三丰", now.addDays(-7).addSecs(-36000), 30); // midnight, a week ago
        // Eight days back, so outside every seven-day case.
        add(2, "B2", "李四", now.addDays(-8), 5);
        // The name holds "%" and the weight is 0, so C1 tests a LIKE wildcard in the data and the
        // low end of a range.
        add(1, "C1", "100%满意", now.addDays(-20), 0);
        columns = WaybillColumns::working();
        // Conditions refer to fields by index into this list; field() below looks captions up in
        // it.
        filter.setFields(columns,
                         WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption));
    }
    void add(int company, const QString& no, const QString& toName, const QDateTime& date,
             double weight) {
        // Weights by number: A1 1.5, A2 12, B1 30, B2 5, C1 0; the range cases are read against
        // these.
        const int id = addWaybill(company, no, toName, date);
        ExecSQLParams("update expressList set user_weight=? where ID=?", {weight, id});
    }
    // The numbers the filter's statement lists, in the list's order.
    QStringList found() {
        // Read-only, because it only lists what the filter's statement finds.
        DataSet ds;
        ds.setReadOnly(true);
        ds.setSql(filter.sql(columns), filter.values());
        ds.open();
        QStringList numbers;
        for (ds.first(); !ds.eof(); ds.next())
            numbers << ds.value("FNo").toString();
        return numbers;
    }
    QStringList listed() const {
        QStringList rows;
        for (const BrowseFilter::Condition& c : filter.conditions())
            rows << c.caption + "=" + c.value;
        return rows;
    }
    // Index of a caption in the filter's fields; a missing caption fails the test and gives -1.
    int field(const QString& caption) {
        const int i = filter.fieldIndex(caption);
        EXPECT_GE(i, 0) << caption.toStdString();
        return i;
    }

    const QDate today = QDate::currentDate();
    QStringList columns;
    BrowseFilter filter;
};

// Vocabulary fields come first and the user columns last, sorted by caption; the Money column
// counts as a number, the VarChar one as text.
TEST_F(BrowseFilterTest, FieldsFollowTheVocabularyThenUserColumnsByCaption) {
    QStringList captions;
    for (const BrowseFilter::Field& f : filter.fields())
        captions << f.caption;
    ASSERT_EQ(captions.size(), 24);
    EXPECT_EQ(captions.mid(0, 3), QStringList({"快递公司", "单号", "日期"}));
    EXPECT_EQ(captions.mid(20), QStringList({"备注", "备注二", "重量", "附言"}));
    EXPECT_EQ(filter.fields()[field("快递公司")].kind, BrowseFilter::Kind::Company);
    EXPECT_EQ(filter.fields()[field("日期")].kind, BrowseFilter::Kind::Date);
    EXPECT_EQ(filter.fields()[field("收件人姓名")].kind, BrowseFilter::Kind::Text);
    EXPECT_EQ(filter.fields()[field("重量")].kind, BrowseFilter::Kind::Number);
    EXPECT_EQ(filter.fields()[field("附言")].kind, BrowseFilter::Kind::Text);
    // Only the Money column is reported as numeric.
    EXPECT_EQ(filter.numericColumns(), QStringList({"user_weight"}));
}

// Each case starts from a cleared filter, adds its conditions and states both the numbers found,
// newest first, and the conditions listed.
TEST_F(BrowseFilterTest, EveryListedConditionApplies) {
    const auto d = [this](int days) { return today.addDays(days); };
    struct Case {
        const char* name;
        std::function<void(BrowseFilter&)> add;
        QStringList numbers;
        QStringList list;
    };
    // Adding a non-blank keyword must report true.
    const auto keyword = [this](const char* caption, const QString& text) {
        return [this, caption, text](BrowseFilter& f) {
            EXPECT_TRUE(f.addKeyword(field(caption), text));
        };
    };
    // addRange and addPeriod take their bounds by reference and may swap them, so the lambdas copy
    // into locals.
    const auto range = [this](double a, double b) {
        return [this, a, b](BrowseFilter& f) {
            double start = a, end = b;
            f.addRange(field("重量"), start, end);
        };
    };
    const auto period = [this](QDate a, QDate b) {
        return [this, a, b](BrowseFilter& f) {
            QDate start = a, end = b;
            f.addPeriod(field("日期"), start, end);
        };
    };
    const auto company = [this](const QString& key, const QString& name) {
        return [this, key, name](BrowseFilter& f) {
            EXPECT_TRUE(f.addCompany(field("快递公司"), key, name));
        };
    };
    // Applies two steps in order, to test conditions on two fields and one replacing another.
    const auto both = [](auto a, auto b) {
        return [a, b](BrowseFilter& f) {
            a(f);
            b(f);
        };
    };
    // Dates are listed as yyyy-MM-dd in the condition text.
    const QString from7 = d(-7).toString("yyyy-MM-dd"), to0 = today.toString("yyyy-MM-dd");
    const QList<Case> cases = {
        {"nothing", [](BrowseFilter&) {}, {"A1", "A2", "B1", "B2", "C1"}, {}},
        {"keyword", keyword("收件人姓名", "张三"), {"A1", "B1"}, {"收件人姓名=张三"}},
        {"apostrophe", keyword("收件人姓名", "O'B"), {"A2"}, {"收件人姓名=O'B"}},
        {"wildcard", keyword("收件人姓名", "张_丰"), {"B1"}, {"收件人姓名=张_丰"}},
        {"range", range(1, 12), {"A1", "A2", "B2"}, {"重量=>=1<=12"}},
        {"swapped range", range(30, 5), {"A2", "B1", "B2"}, {"重量=>=5<=30"}},
        {"period", period(d(-7), today), {"A1", "A2", "B1"}, {"日期=>=" + from7 + "<=" + to0}},
        {"swapped period",
         period(today, d(-7)),
         {"A1", "A2", "B1"},
         {"日期=>=" + from7 + "<=" + to0}},
        {"company", company("2", "圆通"), {"B1", "B2"}, {"快递公司=圆通"}},
        {"two fields",
         both(company("1", "顺丰"), period(d(-30), d(-1))),
         {"A2", "C1"},
         {"快递公司=顺丰",
          "日期=>=" + d(-30).toString("yyyy-MM-dd") + "<=" + d(-1).toString("yyyy-MM-dd")}},
        {"replaced",
         both(keyword("收件人姓名", "张三"), keyword("收件人姓名", "李")),
         {"B2"},
         {"收件人姓名=李"}},
        {"reset",
         [this](BrowseFilter& f) { EXPECT_EQ(f.reset(today), today.addDays(-7)); },
         {"A1", "A2", "B1"},
         {"日期=>=" + from7}},
        {"reset then keyword",
         [&](BrowseFilter& f) {
             // reset leaves only a start date seven days back, with no end; the keyword then adds
             // to it.
             f.reset(today);
             keyword("收件人姓名", "张")(f);
         },
         {"A1", "B1"},
         {"日期=>=" + from7, "收件人姓名=张"}},
        {"cleared",
         [&](BrowseFilter& f) {
             // clear drops the company condition, so every waybill is found again.
             company("2", "圆通")(f);
             f.clear();
         },
         {"A1", "A2", "B1", "B2", "C1"},
         {}},
    };
    // SCOPED_TRACE names the failing case; clearing first keeps one case's conditions out of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filter.clear();
        c.add(filter);
        EXPECT_EQ(found(), c.numbers);
        EXPECT_EQ(listed(), c.list);
    }
}

TEST_F(BrowseFilterTest, BlankInputsAddNothingAndSwapsReachTheCaller) {
    // Spaces, line breaks and quotes alone make no keyword: false is returned and nothing is
    // added.
    EXPECT_FALSE(filter.addKeyword(field("收件人姓名"), " '\r\n' "));
    EXPECT_FALSE(filter.addCompany(field("快递公司"), " ", " "));
    EXPECT_TRUE(filter.conditions().isEmpty());
    // Quotes alone are not usable, but a quote with a letter is, as the "apostrophe" case needs.
    EXPECT_FALSE(BrowseFilter::keywordUsable("''"));
    EXPECT_TRUE(BrowseFilter::keywordUsable("'a"));

    // Typed backwards, 9 to 2.5: the call writes back 2.5 and 9 in order.
    double start = 9, end = 2.5;
    filter.addRange(field("重量"), start, end);
    EXPECT_EQ(start, 2.5);
    EXPECT_EQ(end, 9);
    // The same for dates: today to two days back becomes two days back to today.
    QDate from = today, to = today.addDays(-2);
    filter.addPeriod(field("日期"), from, to);
    EXPECT_EQ(from, today.addDays(-2));
    EXPECT_EQ(to, today);
    EXPECT_EQ(filter.conditions().size(), 2);
    // The statement is the same text whatever was typed: values are bound.
    EXPECT_EQ(filter.condition().text().count('?'), filter.values().size());
}

} // namespace
