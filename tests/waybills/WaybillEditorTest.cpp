/*
 * Exercises WaybillEditor against a database of companies, senders and waybills built by
 * EditorFixture helpers, with the fixture's prompts answering each question. Every test starts the
 * way the window does, with prepare and then a new or loaded record. It then edits values in
 * qryEdit and saves, cancels, deletes or steps, and checks both the stored rows and the editor's
 * state. The areas covered are number proposal per numbering mode, trimming and dating on save,
 * the questions asked before a save, user columns with calculated expressions, detail lines that
 * follow a new ID, the sender and recipient books, and setting column values by name.
 */
#include "EditorFixture.h"

#include "core/AppError.h"
#include "core/ListChangeFlags.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillNumbering.h"

namespace {

class WaybillEditorTest : public EditorFixture {
protected:
    // The window's opening: lists read, then a new waybill.
    void open() {
        // An empty key starts a new waybill, after prepare has read the lists it fills from.
        editor.prepare();
        editor.LoadEditRecord(QString());
    }
    // Reads the current record of the editing query, as text.
    QString value(const QString& column) { return editor.qryEdit().value(column).toString(); }
    void set(const QString& column, const QString& v) { editor.qryEdit().setValue(column, v); }

    WaybillEditor editor;
};

// The trailing run of digits is incremented, keeping its zero-padded width unless the number
// outgrows it ("99" becomes "100"). A value with no trailing digits, or whose incremented digits
// exceed the 64-bit signed maximum, gives an empty string.
TEST(IncBillNo, CountsOnTheTrailingDigitsKeepingTheirWidth) {
    const std::pair<const char*, const char*> cases[] = {
        {"0099", "0100"},
        {"99", "100"},
        {"AB0099", "AB0100"},
        {"AB99", "AB100"},
        {"SF", ""},
        {"", ""},
        {"SF12X", ""},
        {"12-0009", "12-0010"},
        // The digits do not fit 64 bits: the user types the number.
        {"9223372036854775807", ""},
        {"SF99999999999999999999", ""},
        {"SF9223372036854775806", "SF9223372036854775807"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WaybillNumbering::IncBillNo(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Company 1 holds SF0100 (the older date) and SF0099 (today, added later). Mode 0 proposes SF0101
// and mode 1 proposes SF0100, so the two modes pick different earlier waybills.
TEST_F(WaybillEditorTest, ProposalFollowsTheNumberingModeAndTheCompany) {
    addCompany(1, "顺丰", true);
    addCompany(2, "圆通");
    addWaybill(1, "SF0100", "甲", QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    addWaybill(1, "SF0099", "乙", QDateTime::currentDateTime());
    addWaybill(2, "YT77", "丙", QDateTime::currentDateTime().addDays(-1));
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    struct Case {
        QString mode;
        QString company1, company2;
    };
    const Case cases[] = {
        {"0", "SF0101", "YT78"},
        {"1", "SF0100", "YT78"},
        {"2", "", ""},
        // Two waybills today over all companies (the one of yesterday does not count).
        {"3", today + "0002", today + "0002"},
        {"9", "", ""},
        // Only the lowest byte counts.
        {"256", "SF0101", "YT78"},
    };
    for (const Case& c : cases) {
        WriteComSys("BILLNONEWTYPE", c.mode);
        editor.prepare();
        editor.append();
        EXPECT_EQ(value("shipType"), "1") << "default company";
        EXPECT_EQ(value("FNo"), c.company1) << c.mode.toStdString();
        // Index 1 is the second company, whose YT77 is incremented to YT78 in the counting modes.
        editor.chooseCompany(1);
        EXPECT_EQ(value("FNo"), c.company2) << c.mode.toStdString();
        // Cancelling between cases lets the next append start from a clean new record.
        editor.cancel();
    }
}

TEST_F(WaybillEditorTest, NewWaybillTakesTheDefaultsAndIsStoredWithItsNewId) {
    addCompany(3, "中通");
    addSender("王店主", "杭州西湖路1号");
    const int defaultSender = addSender("李店主", "杭州滨江路2号", true);
    QStringList focus;
    QObject::connect(&editor, &WaybillEditor::focusWanted,
                     [&](const QString& column) { focus << column; });
    // The default sender is preselected and fills the sender columns. The only company is chosen
    // and has no earlier number to count from, and focus is requested once, on FNo.
    open();

    ASSERT_TRUE(editor.isInserting());
    EXPECT_EQ(editor.senders().at(editor.senderIndex()).key.toInt(), defaultSender);
    EXPECT_EQ(editor.senders().at(editor.senderIndex()).text, "李店主 杭州滨江路2号");
    EXPECT_EQ(value("fromName"), "李店主");
    EXPECT_EQ(value("fromCity"), "北京");
    EXPECT_EQ(value("shipType"), "3") << "the only company";
    EXPECT_EQ(value("FNo"), "") << "the company's first waybill";
    EXPECT_EQ(focus, QStringList{"FNo"});
    EXPECT_EQ(editor.date(), QDate::currentDate());

    set("FNo", " ZT0001\r\n");
    set("toName", "张　三\n");
    set("toAdd", "  上海市　浦东新区 ");
    set("FMemo", "第一行\r\n第二行");
    editor.setDate(QDate(2026, 3, 5));
    const QTime before = QTime::currentTime();
    // Saving trims surrounding blanks and line breaks, and in the name and address it also drops
    // inner and full-width spaces; the memo keeps its CRLF. The stored date is the one set, and
    // the time is taken from the clock during the save, which the two bounds allow within about
    // two seconds.
    ASSERT_TRUE(editor.save());

    const QString id = editor.LastSavedID;
    EXPECT_EQ(count("select count(*) from expressList"), 1);
    EXPECT_EQ(stored(id, "FNo"), "ZT0001");
    EXPECT_EQ(stored(id, "toName"), "张三");
    EXPECT_EQ(stored(id, "toAdd"), "上海市浦东新区");
    EXPECT_EQ(stored(id, "FMemo"), "第一行\r\n第二行") << "the notes keep their lines";
    const QDateTime date = StrToDateTimeDef(stored(id, "FDate"));
    EXPECT_EQ(date.date(), QDate(2026, 3, 5));
    EXPECT_GE(date.time().secsTo(QTime::currentTime()), 0);
    EXPECT_LE(before.addSecs(-1).secsTo(date.time()), 2);
    // The browse list is marked stale so that it rereads the new waybill.
    EXPECT_TRUE(editor.BrowseStale);
    // The editor shows the stored waybill with its final ID.
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(value("ID"), id);
    EXPECT_EQ(editor.date(), QDate(2026, 3, 5));
    EXPECT_EQ(count("select count(*) from expressList_Edit"), 1);

    // With the next waybill following at once.
    WriteComSys("POSTEDAUTONEW", "1");
    editor.append();
    set("toName", "赵六");
    set("FNo", "ZT0002");
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(editor.isInserting());
    EXPECT_EQ(value("FNo"), "ZT0003");
    EXPECT_EQ(stored(editor.LastSavedID, "toName"), "赵六");
}

// A client ID alone does not count as recipient data, so the question is asked. "No" returns
// false, leaves nothing stored and keeps the new record; "yes" stores it.
TEST_F(WaybillEditorTest, QuestionsBeforeASaveCanStopIt) {
    addCompany(1, "顺丰");
    open();
    set("FNo", "1");
    set("clientID", "only-a-client-id");
    prompts->answerNo();
    EXPECT_FALSE(editor.save());
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().text, "您没有录入任何收件人信息，确实要保存吗？");
    EXPECT_EQ(prompts->last().caption, "询问");
    EXPECT_TRUE(editor.isInserting()) << "the editor stays as it was";
    EXPECT_EQ(count("select count(*) from expressList"), 0);

    prompts->answerYes();
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(count("select count(*) from expressList"), 1);
}

// The seeded waybills are 10, 1 and 40 days old. A days value of 0 searches all time, while blank,
// non-numeric or negative values fall back to 30 days. Names match ignoring case but with % taken
// literally, and the client ID also matches ignoring case (TB_1 against tb_1).
TEST_F(WaybillEditorTest, RepeatQuestionForRecentWaybillsOfTheSameRecipient) {
    addCompany(1, "顺丰");
    addWaybill(1, "1", "O'Brien", QDateTime::currentDateTime().addDays(-10));
    addWaybill(1, "2", "50%李", QDateTime::currentDateTime().addDays(-1), "tb_1");
    addWaybill(1, "3", "老主顾", QDateTime::currentDateTime().addDays(-40));
    struct Case {
        QString on, days, toName, clientID;
        bool asked;
        QString since; // how the question names the time searched
    };
    const QString month = "在最近的30天时间里，";
    const Case cases[] = {
        {"1", "0", "o'brien", "", true, "以前，"}, // any time, case ignored, apostrophe looked for
        {"1", "0", "老主顾", "", true, "以前，"},
        {"1", "30", "O'Brien", "", true, month}, // within 30 days
        {"1", "7", "O'Brien", "", false, ""},    // ten days ago is too long ago
        {"1", "", "O'Brien", "", true, month},   // never set: a month
        {"1", "", "老主顾", "", false, ""},      // forty days ago
        {"1", "x", "O'Brien", "", true, month},  // not a number: a month
        {"1", "-3", "O'Brien", "", true, month},
        {"0", "0", "O'Brien", "", false, ""},                    // switched off
        {"1", "0", "50%", "", false, ""},                        // no wildcards: equal values only
        {"1", "7", "别人", "TB_1", true, "在最近的7天时间里，"}, // the customer ID alone matches
        {"1", "0", "", "", false, ""},                           // neither given: no question
    };
    for (const Case& c : cases) {
        setRepeatCheck(c.on, c.days);
        editor.prepare();
        editor.append();
        set("toName", c.toName);
        set("toAdd", "地址");
        set("clientID", c.clientID);
        // Clearing the prompts per case makes the call count refer to this save only.
        prompts->clear();
        prompts->answerNo();
        const bool saved = editor.save();
        EXPECT_EQ(saved, !c.asked) << c.toName.toStdString() << " " << c.days.toStdString();
        if (c.asked) {
            ASSERT_EQ(prompts->calls().size(), 1);
            EXPECT_EQ(prompts->last().text,
                      c.since + "\r与客户ID为[" + c.clientID + "]或姓名为[" + c.toName +
                          "]的用户有过交易，\r为避免重复填单，请仔细检查是否确认要保存？");
            // A declined save is cancelled. Saves that went through are deleted so they cannot
            // count as earlier trades in later cases.
            editor.cancel();
        } else {
            EXPECT_TRUE(prompts->calls().isEmpty());
            ExecSQLParams("delete from expressList where ID=?", {editor.LastSavedID});
        }
    }

    // Saving a stored waybill again asks nothing.
    setRepeatCheck("1", "0");
    // Record 1 is the one with the apostrophe name. Even with the all-time check on, saving it
    // again raises no question.
    editor.LoadEditRecord(QString::number(1));
    set("FMemo", "再次保存");
    prompts->clear();
    EXPECT_TRUE(editor.save());
    EXPECT_TRUE(prompts->calls().isEmpty());
    EXPECT_EQ(stored(1, "FMemo"), "再次保存");
}

// PrepareDatabase runs again so the two new columns are added to the tables. The fieldType 3
// column is computed from its expression on save: 3*10 gives 30, both stored and shown.
TEST_F(WaybillEditorTest, StoredWaybillIsUpdatedWithItsUserColumnsAndCalculations) {
    ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
            "expression) values('expressList','user_aaaaaa','件数','Integer',0,'')");
    ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
            "expression) values('expressList','user_bbbbbb','运费','Integer',3,'user_aaaaaa*10')");
    TdmMain::PrepareDatabase(); // the new columns appear at the next start
    addCompany(1, "顺丰");
    const int id = addWaybill(1, "SF1", "张三");
    editor.prepare();
    editor.LoadEditRecord(QString::number(id));
    ASSERT_EQ(value("toName"), "张三");
    // Choosing a company on a loaded waybill keeps the stored number and proposes no new one.
    editor.chooseCompany(0);
    EXPECT_EQ(value("FNo"), "SF1") << "an existing waybill keeps its number";
    set("user_aaaaaa", "3");
    set("toAdd", "北京");
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.LastSavedID, QString::number(id));
    EXPECT_EQ(count("select count(*) from expressList"), 1);
    EXPECT_EQ(stored(id, "user_aaaaaa"), "3");
    EXPECT_EQ(stored(id, "user_bbbbbb"), "30");
    EXPECT_EQ(stored(id, "toAdd"), "北京");
    EXPECT_EQ(value("user_bbbbbb"), "30") << "the editor shows the stored result";

    // A broken expression stops the save and leaves the stored waybill as it was.
    ExecSQL("update customField set expression='nosuchcolumn+1' where fieldName='user_bbbbbb'");
    editor.prepare();
    editor.LoadEditRecord(QString::number(id));
    set("user_aaaaaa", "5");
    try {
        editor.save();
        ADD_FAILURE() << "saved despite the broken expression";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.text().startsWith("自定义项目[运费]的运算表达式设置有误，错误信息为：\r\r"))
            << e.text().toStdString();
    }
    EXPECT_EQ(stored(id, "user_aaaaaa"), "3");
    EXPECT_EQ(count("select user_aaaaaa from expressList_Edit"), 5) << "the entered values stay";
}

// The lines are appended with ListID 0 as a placeholder. Saving must write them under the new
// waybill's ID and compute each one's doubled column: 2*2+5*2 is 14, and no line may be left under
// any other ListID.
TEST_F(WaybillEditorTest, GoodsLinesOfANewWaybillFollowItsNewId) {
    ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
            "expression) values('expressDetail','user_qqqqqq','数量','Integer',0,'')");
    ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
            "expression) values('expressDetail','user_dddddd','两倍','Integer',3,'user_qqqqqq*2')");
    TdmMain::PrepareDatabase();
    addCompany(1, "顺丰");
    addWaybill(1, "SF1", "旧单"); // keeps the new waybill's ID away from 1
    // Cached updates keep the appended lines in the dataset until the editor's save writes them.
    DataSet detail;
    detail.setTableName("expressDetail");
    detail.setKeyField("ID");
    detail.setCachedUpdates(true);
    detail.setSql("select * from expressDetail where ListID=?", {0});
    detail.open();
    editor.setDetail(&detail);
    open();
    set("toName", "张三");
    for (int qty : {2, 5}) {
        detail.append();
        detail.setValue("ListID", 0);
        detail.setValue("user_qqqqqq", qty);
    }
    ASSERT_TRUE(editor.save(false));
    const QString id = editor.LastSavedID;
    EXPECT_NE(id, "1");
    EXPECT_EQ(count("select count(*) from expressDetail where ListID=?", {id}), 2);
    EXPECT_EQ(count("select sum(user_dddddd) from expressDetail where ListID=?", {id}), 14);
    EXPECT_EQ(count("select count(*) from expressDetail where ListID<>?", {id}), 0);
}

TEST_F(WaybillEditorTest, CancelDeleteAndStepping) {
    addCompany(1, "顺丰");
    const int a = addWaybill(1, "SF1", "甲");
    const int b = addWaybill(1, "SF2", "乙");
    ExecSQLParams("insert into expressDetail(ListID) values(?)", {b});
    int browseFirst = 0, browseRefresh = 0;
    bool browseRows = true;
    // The callbacks report, in order: whether the browse list has rows, ID a, a move to the first
    // row (counted), and a refresh (counted).
    editor.setBrowseList({[&] { return browseRows; }, [&] { return QString::number(a); },
                          [&] { ++browseFirst; }, [&] { ++browseRefresh; }});
    open();

    // Cancelling a new waybill goes back to the browse list's first waybill.
    editor.cancel();
    EXPECT_FALSE(editor.holdsRow());
    EXPECT_EQ(browseFirst, 1);
    browseRows = false;
    editor.append();
    editor.cancel();
    EXPECT_EQ(browseFirst, 1) << "with an empty list the editor stays empty";
    EXPECT_FALSE(editor.holdsRow());

    // From an empty editor "←" reaches the newest waybill, "→" the oldest.
    EXPECT_TRUE(editor.step(false));
    EXPECT_EQ(value("ID").toInt(), b);
    EXPECT_FALSE(editor.step(true));
    EXPECT_FALSE(editor.nextEnabled());
    EXPECT_TRUE(editor.priorEnabled());
    EXPECT_EQ(value("ID").toInt(), b) << "at the end the waybill stays";
    EXPECT_TRUE(editor.step(false));
    EXPECT_EQ(value("ID").toInt(), a);
    EXPECT_TRUE(editor.nextEnabled());
    EXPECT_FALSE(editor.step(false));
    EXPECT_FALSE(editor.priorEnabled());
    editor.edit();
    EXPECT_FALSE(editor.nextEnabled()) << "no stepping while editing";
    editor.cancel();
    EXPECT_EQ(value("ID").toInt(), a) << "cancelling an edit keeps the waybill";

    // Deleting asks first and takes the goods lines along.
    editor.step(true);
    ASSERT_EQ(value("ID").toInt(), b);
    prompts->answerNo();
    EXPECT_FALSE(editor.remove());
    EXPECT_EQ(prompts->last().text, "确实要删除该条记录吗？");
    EXPECT_EQ(count("select count(*) from expressList"), 2);
    browseRows = true;
    prompts->answerYes();
    EXPECT_TRUE(editor.remove());
    EXPECT_EQ(count("select count(*) from expressList where ID=?", {b}), 0);
    EXPECT_EQ(count("select count(*) from expressDetail"), 0);
    EXPECT_TRUE(editor.BrowseStale);
    EXPECT_EQ(browseRefresh, 1);
    EXPECT_EQ(browseFirst, 2);
}

// An empty sender book leaves the sender columns blank and the list empty.
TEST_F(WaybillEditorTest, SenderBookChangesReachTheNextNewWaybill) {
    addCompany(1, "顺丰");
    open();
    EXPECT_TRUE(editor.senders().isEmpty());
    EXPECT_EQ(value("fromName"), "");
    editor.cancel();

    addSender("新店", "广州天河路3号", true);
    // The global SenderListChanged flag makes the next append reread the senders, clear the flag
    // and preselect the new default.
    SenderListChanged = true;
    editor.append();
    EXPECT_FALSE(SenderListChanged);
    ASSERT_EQ(editor.senders().size(), 1);
    EXPECT_EQ(editor.senderIndex(), 0);
    EXPECT_EQ(value("fromAdd"), "广州天河路3号");

    // Choosing another sender overwrites the sender columns.
    const int other = addSender("分店", "深圳南山路4号");
    SenderListChanged = true;
    // Rereading keeps the current index. chooseSender then overwrites the sender columns with the
    // chosen entry.
    editor.refreshSendersIfChanged();
    ASSERT_EQ(editor.senders().size(), 2);
    EXPECT_EQ(editor.senderIndex(), 0) << "the choice is kept";
    editor.chooseSender(1);
    EXPECT_EQ(editor.senders().at(1).key.toInt(), other);
    EXPECT_EQ(value("fromName"), "分店");
    EXPECT_EQ(value("fromAdd"), "深圳南山路4号");
}

TEST_F(WaybillEditorTest, RecipientBookPickAndAdd) {
    addCompany(1, "顺丰");
    open();
    // Builds the group-asking callback: it writes the given name into the group and returns
    // whether one was given, so an empty name acts as a cancelled dialog.
    const auto group = [](const QString& name) {
        return [name](QString& g) {
            g = name;
            return !name.isEmpty();
        };
    };
    // Adding while every recipient column is empty throws AppError before any group is asked for.
    try {
        editor.addRecipientToBook(group("朋友"));
        ADD_FAILURE() << "added an empty recipient";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "以下收件人信息全部为空，无法加入！");
    }

    const QVariantMap chosen{{"clientID", "tb_9"}, {"toName", "O'Neil"}, {"toAdd", "北京路"},
                             {"toUnit", "公司"},   {"toMphone", "139"},  {"toZip", "100000"},
                             {"toCity", "北京"},   {"toUnMPhone", "010"}};
    // Each recipient column is filled from the getter by its name.
    editor.takeRecipient([&](const QString& c) { return chosen.value(c); });
    for (const QString& c : WaybillEditor::recipientColumns())
        EXPECT_EQ(value(c), chosen.value(c).toString()) << c.toStdString();

    editor.addRecipientToBook(group(QString())); // the group dialog cancelled
    EXPECT_EQ(count("select count(*) from toInfo"), 0);
    editor.addRecipientToBook(group("朋友"));
    EXPECT_EQ(prompts->last().text, "添加常用收件人成功！");
    EXPECT_EQ(prompts->last().caption, "提示");
    EXPECT_EQ(count("select count(*) from toInfo where FType='朋友' and toName='O''Neil' and "
                    "toMPhone='139' and toUNMPhone='010' and clientID='tb_9'"),
              1);

    // A recipient whose name is already in the book triggers a question. "No" adds nothing, while
    // "yes" adds a second entry, here under another group.
    prompts->answerNo();
    editor.addRecipientToBook(group("朋友"));
    EXPECT_EQ(prompts->last().text, "姓名为O'Neil的收件人信息已存在，确定要再次加入吗？");
    EXPECT_EQ(count("select count(*) from toInfo"), 1);
    prompts->answerYes();
    editor.addRecipientToBook(group("客户"));
    EXPECT_EQ(count("select count(*) from toInfo"), 2);
}

TEST_F(WaybillEditorTest, ColumnValuesByNameAreCheckedBeforeAnyIsSet) {
    addCompany(1, "顺丰", true);
    addCompany(2, "圆通");
    addWaybill(2, "YT0009", "甲");
    open();
    ASSERT_EQ(value("FNo"), "");
    // Each set pairs a valid value with one that fails: an unknown column, the ID, an unknown
    // company name or an unreadable date. Each must throw before any value is set, which the
    // untouched toName shows.
    const QList<QPair<QString, QString>> bad[] = {
        {{"toName", "张三"}, {"noSuchColumn", "x"}},
        {{"toName", "张三"}, {"ID", "5"}},
        {{"toName", "张三"}, {"shipType", "韵达"}},
        {{"toName", "张三"}, {"FDate", "明天"}},
    };
    for (const auto& values : bad) {
        EXPECT_THROW(editor.setColumnValues(values), AppError);
        EXPECT_EQ(value("toName"), "");
    }
    // The company given after the number still leaves the given number.
    editor.setColumnValues({{"FNo", "MY1"}, {"shipType", "圆通"}, {"tomphone", "138"}});
    EXPECT_EQ(value("shipType"), "2");
    EXPECT_EQ(value("FNo"), "MY1");
    EXPECT_EQ(value("toMphone"), "138");
    // A company chosen without a number proposes one: company 1 has no waybill and so gives "",
    // while YT0009 gives YT0010.
    editor.setColumnValues({{"shipType", "1"}});
    EXPECT_EQ(value("FNo"), "") << "choosing a company proposes its number";
    editor.setColumnValues({{"shipType", "圆通"}, {"FDate", "2026-2-3"}});
    EXPECT_EQ(value("FNo"), "YT0010");
    EXPECT_EQ(editor.date(), QDate(2026, 2, 3));
}

} // namespace
