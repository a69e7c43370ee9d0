/*
 * Tests GoodsLines, the goods-line part of the waybill editor. Line edits are held in a cached
 * dataset and written only when the editor saves, except copies, which are written at once. The
 * fixture defines three detail items, including a calculated 两倍, and restarts so their columns
 * exist. It then stores one waybill with two lines and loads them through WaybillEditor, building
 * GoodsLines after prepare and before LoadEditRecord. StoredLines reads the table itself while
 * shown reads the cache, so each test compares the two. The calculated column is seeded as 0, so a
 * stored non-zero value shows that a save worked it out.
 */
#include "CustomFieldFixture.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "waybills/logic/GoodsLines.h"
#include "waybills/logic/WaybillEditor.h"

#include <QSqlQuery>

namespace {

// name=quantity/double of every stored line of the waybill, in ID order.
QStringList StoredLines(int listId) {
    QStringList out;
    QSqlQuery q = OpenQuery(QStringLiteral("select user_nnnnnn,user_qqqqqq,user_dddddd from "
                                           "expressDetail where ListID=? order by ID"),
                            {listId});
    while (q.next())
        out << q.value(0).toString() + u'=' + q.value(1).toString() + u'/' + q.value(2).toString();
    return out;
}

} // namespace

// Goods lines of one waybill: 品名 (text), 数量 (integer) and 两倍 (calculated).
class GoodsLinesTest : public CustomFieldTest {
protected:
    void SetUp() override {
        CustomFieldTest::SetUp();
        Define("expressDetail", "user_nnnnnn", "品名", "VarChar", 0);
        Define("expressDetail", "user_qqqqqq", "数量", "Integer", 0);
        Define("expressDetail", "user_dddddd", "两倍", "Integer", 3, "[user_qqqqqq]*2");
        // The columns exist only after the restart, so the rows are inserted after it.
        Restart();
        ExecSQL(QStringLiteral("insert into expressList(FNo,toName) values('SF1','张三')"));
        // The waybill just inserted has the highest ID.
        waybill = One(QStringLiteral("select max(ID) from expressList")).toInt();
        for (const auto& [name, qty] : {std::pair{"螺丝", 10}, std::pair{"螺母", 20}})
            ExecSQLParams(QStringLiteral("insert into expressDetail(ListID,user_nnnnnn,user_qqqqqq,"
                                         "user_dddddd) values(?,?,?,0)"),
                          {waybill, QString::fromUtf8(name), qty});
        // The editor is prepared before GoodsLines is built on it, and the record is loaded last;
        // the expression test repeats this order after its own restart.
        editor.prepare();
        lines = std::make_unique<GoodsLines>(editor);
        editor.LoadEditRecord(QString::number(waybill));
    }
    DataSet& detail() { return lines->qryDetail(); }
    // Reads the cached rows by index as name=quantity, e.g. "螺丝=10", without touching the
    // database.
    QStringList shown() {
        QStringList out;
        for (int r = 0; r < detail().recordCount(); ++r)
            out << detail().value(r, detail().fieldIndex("user_nnnnnn")).toString() + u'=' +
                       detail().value(r, detail().fieldIndex("user_qqqqqq")).toString();
        return out;
    }
    void addLine(const QString& name, int qty) {
        // Posting only reaches the cache; nothing is stored until the editor saves.
        detail().append();
        detail().setValue("user_nnnnnn", name);
        detail().setValue("user_qqqqqq", qty);
        detail().post();
    }

    int waybill = 0;
    WaybillEditor editor;
    std::unique_ptr<GoodsLines> lines;
};

TEST_F(GoodsLinesTest, LinesAreCachedUntilTheWaybillIsSavedOrCancelled) {
    ASSERT_EQ(shown(), (QStringList{"螺丝=10", "螺母=20"}));
    ASSERT_FALSE(editor.isEditing());

    // A line change puts the waybill into edit; line breaks do not survive.
    addLine(QStringLiteral("垫\r\n片"), 5);
    EXPECT_TRUE(editor.isEditing());
    // The CR and LF are removed, so "垫\r\n片" is held as "垫片".
    EXPECT_EQ(detail().value("user_nnnnnn").toString(), QStringLiteral("垫片"));
    // A new line takes the loaded waybill's ID as its ListID.
    EXPECT_EQ(detail().value("ListID").toInt(), waybill);
    detail().moveTo(0);
    detail().setValue("user_qqqqqq", 11);
    detail().post();
    EXPECT_EQ(StoredLines(waybill), (QStringList{"螺丝=10/0", "螺母=20/0"}))
        << "nothing stored yet";

    // Cancelling drops the cached changes: the added 垫片 and the quantity 11 both go.
    editor.cancel();
    EXPECT_EQ(shown(), (QStringList{"螺丝=10", "螺母=20"}));
    EXPECT_EQ(StoredLines(waybill), (QStringList{"螺丝=10/0", "螺母=20/0"}));

    // Saved with the waybill; the calculated column is worked out for every line.
    addLine(QStringLiteral("垫片"), 5);
    detail().moveTo(1);
    prompter->answerYes(); // the delete question
    // removeLine asks first and returns true once the line is removed on Yes.
    EXPECT_TRUE(lines->removeLine());
    EXPECT_EQ(prompter->last().text, QStringLiteral("确实要删除该条记录吗？"));
    ASSERT_TRUE(editor.save());
    // The save writes the cache and works out 两倍 as 数量*2: 10 gives 20 and 5 gives 10, while 螺母 is
    // deleted.
    EXPECT_EQ(StoredLines(waybill), (QStringList{"螺丝=10/20", "垫片=5/10"}));
    EXPECT_EQ(shown(), (QStringList{"螺丝=10", "垫片=5"})) << "the editor shows the stored lines";

    // Declining the delete question keeps the line and the waybill untouched.
    prompter->answerNo();
    // On No, removeLine returns false and leaves both the line and the editor state as they were.
    EXPECT_FALSE(lines->removeLine());
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(detail().recordCount(), 2);
}

TEST_F(GoodsLinesTest, NewWaybillLinesCarryZeroUntilItsFirstSave) {
    // A new waybill starts with no lines.
    editor.append();
    EXPECT_TRUE(shown().isEmpty());
    editor.qryEdit().setValue("toName", QStringLiteral("李四"));
    addLine(QStringLiteral("茶叶"), 3);
    // A line of an unsaved waybill holds ListID 0.
    EXPECT_EQ(detail().value("ListID").toInt(), 0);
    ASSERT_TRUE(editor.save());
    const int id = editor.LastSavedID.toInt();
    EXPECT_NE(id, waybill);
    // The save gives the line the new waybill's ID and works out 3*2 = 6; no row is left under
    // ListID 0.
    EXPECT_EQ(StoredLines(id), QStringList{"茶叶=3/6"});
    EXPECT_EQ(One(QStringLiteral("select count(*) from expressDetail where ListID=0")), "0");
}

TEST_F(GoodsLinesTest, CopyIsStoredAtOnceAndTheOtherLinesKeepTheirChanges) {
    detail().moveTo(0);
    detail().setValue("user_qqqqqq", 15); // not saved yet
    detail().post();
    addLine(QStringLiteral("垫片"), 7); // not saved yet
    detail().moveTo(1);
    // Row 1 is 螺母. Only its copy is written, with the stored values 20/0, while 螺丝=15 and 垫片 stay
    // in the cache.
    lines->copyAndNew();
    EXPECT_EQ(StoredLines(waybill), (QStringList{"螺丝=10/0", "螺母=20/0", "螺母=20/0"}))
        << "only the copy is written";
    EXPECT_EQ(shown(), (QStringList{"螺丝=15", "螺母=20", "垫片=7", "螺母=20"}));
    // The copy is appended last, which makes it row index 3 of four.
    EXPECT_EQ(detail().recNo(), 3) << "the copy is the current line";
    EXPECT_TRUE(editor.isEditing());

    // The copy stays when the waybill's changes are cancelled; they go.
    editor.cancel();
    // Cancelling restores 螺丝 to 10 and drops 垫片, but the copy stays because it was already stored.
    EXPECT_EQ(shown(), (QStringList{"螺丝=10", "螺母=20", "螺母=20"}));
    EXPECT_EQ(StoredLines(waybill).size(), 3);
}

// The user's expressions run as one expression over the waybill's columns,
// with the Jet functions; a broken one stores nothing.
TEST_F(GoodsLinesTest, CalculatedColumnsRunTheUsersExpressionsOnEverySave) {
    // Three plain waybill items and three calculated ones that use arithmetic, iif and mid over
    // them and over toAdd.
    Define("expressList", "user_pppppp", "单价", "Money", 0);
    Define("expressList", "user_aaaaaa", "数量", "Integer", 0);
    Define("expressList", "user_wwwwww", "重量", "Money", 0);
    Define("expressList", "user_ttttta", "金额", "Money", 3, "[user_pppppp]*[user_aaaaaa]");
    Define("expressList", "user_tttttb", "运费", "Integer", 3, "iif([user_wwwwww]>1,12,8)");
    Define("expressList", "user_tttttc", "省份", "VarChar", 3, "mid([toAdd],1,3)");
    // lines is dropped before the restart and rebuilt after prepare, in the same order as SetUp.
    lines.reset();
    Restart();
    editor.prepare();
    lines = std::make_unique<GoodsLines>(editor);
    editor.LoadEditRecord(QString::number(waybill));

    struct Case {
        const char* price;
        const char* qty;
        const char* weight;
        const char* address;
        const char* amount;
        const char* freight;
        const char* province;
    };
    // First case: 2.5*4 = 10; a weight of 0.5 is not over 1, so the freight is 8; mid of the
    // address from 1 for 3 gives 浙江省. Second case: 3*3 = 9, a weight of 2 gives 12, and 广东省 is
    // already three characters.
    const Case cases[] = {{"2.5", "4", "0.5", "浙江省杭州市", "10", "8", "浙江省"},
                          {"3", "3", "2", "广东省", "9", "12", "广东省"}};
    for (const Case& c : cases) {
        for (const auto& [column, value] :
             {std::pair{"user_pppppp", c.price}, std::pair{"user_aaaaaa", c.qty},
              std::pair{"user_wwwwww", c.weight}, std::pair{"toAdd", c.address}})
            editor.qryEdit().setValue(QString::fromLatin1(column), QString::fromUtf8(value));
        ASSERT_TRUE(editor.save());
        const QString sql = QStringLiteral("select %1 from expressList where ID=?");
        // The amount is a Money column, so it is compared as a number, not as text.
        EXPECT_EQ(One(sql.arg("user_ttttta"), {waybill}).toDouble(), QString(c.amount).toDouble());
        EXPECT_EQ(One(sql.arg("user_tttttb"), {waybill}), QString::fromUtf8(c.freight));
        EXPECT_EQ(One(sql.arg("user_tttttc"), {waybill}), QString::fromUtf8(c.province));
    }

    // An expression that would end the statement and start another is
    // refused with the message of the column, and nothing is stored.
    struct Broken {
        const char* table;
        const char* field;
        const char* expression;
        const char* message;
    };
    // The message begins with the item's caption, 自定义明细项目 for a detail item; the text after "\r\r"
    // is the database's error, so only the start is compared.
    const Broken broken[] = {
        {"expressList", "user_tttttb", "1); delete from expressDetail; select (1",
         "自定义项目[运费]的运算表达式设置有误，错误信息为：\r\r"},
        {"expressList", "user_tttttb", "nosuchcolumn+1",
         "自定义项目[运费]的运算表达式设置有误，错误信息为：\r\r"},
        {"expressDetail", "user_dddddd", "[user_qqqqqq]*2 where 1=1; delete from expressList --",
         "自定义明细项目[两倍]的运算表达式设置有误，错误信息为：\r\r"},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.expression);
        // Every calculated expression is cleared first, so only the broken one is in effect for
        // the save.
        ExecSQL(QStringLiteral("update customField set expression='' where fieldType=3"));
        ExecSQLParams(QStringLiteral("update customField set expression=? where fieldName=?"),
                      {QString::fromUtf8(b.expression), b.field});
        // Preparing and loading again lets the editor pick up the changed definitions without a
        // restart.
        editor.prepare();
        editor.LoadEditRecord(QString::number(waybill));
        // Both the waybill and a line are changed, so both tables would be written.
        editor.qryEdit().setValue("user_aaaaaa", 99);
        addLine(QStringLiteral("新行"), 1);
        try {
            editor.save();
            ADD_FAILURE() << "saved";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(b.message)))
                << e.text().toStdString();
        }
        editor.cancel();
        // The quantity is still the 3 saved by the second case. With one waybill and two lines
        // left, nothing from the failed save was stored and no delete ran.
        EXPECT_EQ(One(QStringLiteral("select user_aaaaaa from expressList where ID=?"), {waybill}),
                  "3");
        EXPECT_EQ(One(QStringLiteral("select count(*) from expressList")), "1");
        EXPECT_EQ(StoredLines(waybill).size(), 2);
    }
}
