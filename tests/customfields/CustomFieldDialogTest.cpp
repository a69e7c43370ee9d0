/*
 * Tests the definition dialog TfrmCustomField. The dialog stores one customField row per
 * user-defined item of a table, and when it is closed after a change it offers a restart, because
 * columns are made only at the next start. Each test opens it for a table, and sometimes for an
 * existing field to redefine, with a fixed list of usable fields that maps captions to column
 * names for expressions. define reads the proposed field name, fills the caption, the two combos
 * and the expression, and presses btnOk. Stored and Definitions read customField directly, so the
 * checks see what was written and not what the dialog shows.
 */
#include "CustomFieldFixture.h"

#include "core/DataRoutines.h"
#include "waybills/custom/TfrmCustomField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// These captions can be used in expressions; a bracketed caption is stored as its bracketed field
// name, e.g. [单价] becomes [user_aaaaaa].
const QList<TfrmCustomField::UsableField> kUsable{
    {QStringLiteral("收件人姓名"), QStringLiteral("toName")},
    {QStringLiteral("单价"), QStringLiteral("user_aaaaaa")},
    {QStringLiteral("数量"), QStringLiteral("user_bbbbbb")},
};

struct Definition {
    QString caption;
    QString dataType;
    int fieldType;
    QString expression;
};

Definition Stored(const QString& table, const QString& field) {
    QSqlQuery q = OpenQuery(QStringLiteral("select fieldCaption,dataType,fieldType,expression "
                                           "from customField where tableName=? and fieldName=?"),
                            {table, field});
    if (!q.next())
        return {QStringLiteral("<none>"), {}, -1, {}};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
            q.value(3).toString()};
}

// Counts the definitions of one table; -1 means the count query gave no row.
int Definitions(const QString& table) {
    QSqlQuery q =
        OpenQuery(QStringLiteral("select count(*) from customField where tableName=?"), {table});
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class CustomFieldDialogTest : public CustomFieldTest {
protected:
    void open(const QString& table, const QString& field = {}) {
        // The third argument becomes the window title, and the usable list feeds the expression
        // panel's field combo.
        dlg = std::make_unique<TfrmCustomField>(table, field, QStringLiteral("自定义项目[快递单]"),
                                                kUsable);
    }
    template <class T> T* c(const char* name) const {
        T* w = dlg->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { QTest::mouseClick(c<QPushButton>(name), Qt::LeftButton); }
    // The name the next save will use; a successful new definition replaces it with a fresh one.
    QString field() const { return c<QLineEdit>("edtField")->text(); }
    // Fills the dialog and presses "保存"; returns the field name it stored under.
    QString define(const QString& caption, int dataType, int fieldType,
                   const QString& expression = {}) {
        // The name is read before the click because a successful save proposes another; after a
        // refusal it stays the same.
        const QString name = field();
        c<QLineEdit>("edtCaption")->setText(caption);
        c<QComboBox>("LBEDataType")->setCurrentIndex(dataType);
        c<QComboBox>("LBEFieldType")->setCurrentIndex(fieldType);
        c<QLineEdit>("edtExpression")->setText(expression);
        click("btnOk");
        return name;
    }
    std::unique_ptr<TfrmCustomField> dlg;
};

TEST_F(CustomFieldDialogTest, EveryDataTypeAndInputKindBecomesAColumnAtTheNextStart) {
    struct Case {
        const char* caption;
        int dataTypeIndex;
        const char* dataType;
        int fieldType;
        QVariant defaultValue; // invalid: the current date
    };
    // The data-type combo's indexes 0 to 4 store VarChar, Integer, Money, DateTime and Memo. After
    // the restart a new row gets an empty string for text, 0 for numbers and the current date for
    // DateTime.
    const Case cases[] = {
        {"备注文字", 0, "VarChar", 0, QString()},
        {"件数", 1, "Integer", 1, 0},
        {"运费", 2, "Money", 2, 0},
        {"发货时间", 3, "DateTime", 0, {}},
        {"说明", 4, "Memo", 0, QString()},
    };
    open(QStringLiteral("expressList"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("自定义项目[快递单]"));
    QStringList names;
    for (const Case& k : cases) {
        const QString name = define(QString::fromUtf8(k.caption), k.dataTypeIndex, k.fieldType);
        // Any prompt means the save was refused; the joined texts show which message it was.
        ASSERT_TRUE(prompter->calls().isEmpty()) << prompter->texts().join('|').toStdString();
        // Each generated name is "user_" followed by six letters from a to y.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^user_[a-y]{6}$")).match(name).hasMatch());
        const Definition d = Stored(QStringLiteral("expressList"), name);
        EXPECT_EQ(d.caption, QString::fromUtf8(k.caption));
        EXPECT_EQ(d.dataType, QString::fromLatin1(k.dataType));
        EXPECT_EQ(d.fieldType, k.fieldType);
        // The dialog stays open for the next item, with a fresh name and
        // the first choices.
        EXPECT_NE(field(), name);
        EXPECT_TRUE(c<QLineEdit>("edtCaption")->text().isEmpty());
        EXPECT_EQ(c<QComboBox>("LBEDataType")->currentIndex(), 0);
        EXPECT_EQ(c<QComboBox>("LBEFieldType")->currentIndex(), 0);
        EXPECT_FALSE(names.contains(field()));
        names << name;
        EXPECT_FALSE(FieldExists(false, QStringLiteral("expressList"), name))
            << "a column appears only at the next start";
    }
    // Changed turns true once something was stored. This is what makes the close ask about a
    // restart.
    EXPECT_TRUE(dlg->Changed());
    click("btnClose");
    ASSERT_EQ(prompter->calls().size(), 1);
    // Only the restart question is asked; the later check shows that the restart flag stays unset.
    EXPECT_EQ(prompter->last().kind, QStringLiteral("ask"));
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("您刚才所做的修改会在下次启动本软件后生效，要立即重启吗？"));
    EXPECT_FALSE(RestartRequested()) << "No keeps the program running";
    dlg.reset();

    // The schema step adds each defined column to both expressList and expressList_Edit.
    Restart();
    // A row with only FNo set shows the default each new column gets.
    ExecSQL(QStringLiteral("insert into expressList(FNo) values('A1')"));
    QSqlQuery row = OpenQuery(QStringLiteral("select * from expressList where FNo='A1'"));
    ASSERT_TRUE(row.next());
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(cases[i].caption);
        EXPECT_TRUE(FieldExists(false, QStringLiteral("expressList"), names[i]));
        EXPECT_TRUE(FieldExists(false, QStringLiteral("expressList_Edit"), names[i]));
        const QVariant v = row.value(names[i]);
        // A DateTime default is the current date, which changes from run to run, so only its
        // presence is checked.
        if (cases[i].defaultValue.isValid())
            EXPECT_EQ(v.toString(), cases[i].defaultValue.toString());
        else
            EXPECT_FALSE(v.toString().isEmpty()) << "a date column defaults to today";
        // Only pick lists and data-window choices get an option table.
        const bool options = cases[i].fieldType == 1 || cases[i].fieldType == 2;
        // Kinds 1 and 2 get an option table with FCode and FName; kinds 0 and 3 get none.
        EXPECT_EQ(TableExists(names[i]), options);
        if (options) {
            EXPECT_TRUE(FieldExists(false, names[i], QStringLiteral("FCode")));
            EXPECT_TRUE(FieldExists(false, names[i], QStringLiteral("FName")));
        }
    }
}

TEST_F(CustomFieldDialogTest, BadCaptionsAreRefusedAndNothingIsStored) {
    // Seeds 重量 on the waybill and 颜色 on the detail table, so the duplicate cases and the
    // cross-table case have something to meet.
    ExecSQLParams(QStringLiteral("insert into customField(tableName,fieldName,fieldCaption,"
                                 "dataType,fieldType,expression)values(?,?,?,?,?,?)"),
                  {"expressList", "user_cccccc", "重量", "Money", 0, ""});
    ExecSQLParams(QStringLiteral("insert into customField(tableName,fieldName,fieldCaption,"
                                 "dataType,fieldType,expression)values(?,?,?,?,?,?)"),
                  {"expressDetail", "user_dddddd", "颜色", "VarChar", 0, ""});
    struct Case {
        const char* caption;
        const char* message;
    };
    // Cases: an empty caption; one made only of whitespace, line breaks and quotes, which is empty
    // once stripped; one made only of digits; a duplicate; a duplicate hidden by quotes (重'量"
    // strips to 重量); and 21 characters against a limit of 20.
    const Case cases[] = {
        {"", "项目名称不能为空！"},
        {"  \r\n''", "项目名称不能为空！"},
        {"12345", "项目名称不能为纯数字！"},
        {"重量", "项目名称输入重复，请换名！"},
        {"重'量\"", "项目名称输入重复，请换名！"},
        {"一二三四五六七八九十一二三四五六七八九十一", "项目名称最多只能有20个字符！"},
    };
    open(QStringLiteral("expressList"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caption);
        prompter->clear();
        const QString name = define(QString::fromUtf8(k.caption), 0, 0);
        // Each refusal shows exactly one message, stores no row under the proposed name and keeps
        // that name.
        ASSERT_EQ(prompter->calls().size(), 1);
        EXPECT_EQ(prompter->last().text, QString::fromUtf8(k.message));
        EXPECT_EQ(Stored(QStringLiteral("expressList"), name).caption, QStringLiteral("<none>"));
        EXPECT_EQ(field(), name) << "the dialog keeps the item being typed";
    }
    // A refusal keeps the caption as typed, so the last case's text is still in the box.
    EXPECT_EQ(c<QLineEdit>("edtCaption")->text(),
              QStringLiteral("一二三四五六七八九十一二三四五六七八九十一"));
    // Quotes and line breaks are taken out and shown so; a caption of
    // another table is no duplicate.
    prompter->clear();
    // The stripped caption 颜色 is taken, because it exists only on expressDetail.
    const QString name = define(QStringLiteral("颜\"色'\n"), 0, 0);
    EXPECT_TRUE(prompter->calls().isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("expressList"), name).caption, QStringLiteral("颜色"));
    EXPECT_TRUE(dlg->Changed());
}

TEST_F(CustomFieldDialogTest, EightyItemsIsTheLimitForNewAndChangedItems) {
    // Seeds 79 rows, named user_x00000 to user_x00078 by zero-padding to five digits.
    for (int i = 0; i < 79; ++i)
        ExecSQLParams(QStringLiteral("insert into customField(tableName,fieldName,fieldCaption,"
                                     "dataType,fieldType)values(?,?,?,?,?)"),
                      {"expressDetail", QStringLiteral("user_x%1").arg(i, 5, 10, QChar('0')),
                       QStringLiteral("项目%1").arg(i), "VarChar", 0});
    open(QStringLiteral("expressDetail"));
    // The 80th item is still allowed, which makes 80 rows.
    const QString eightieth = define(QStringLiteral("第八十项"), 0, 0);
    EXPECT_TRUE(prompter->calls().isEmpty());
    EXPECT_EQ(Definitions(QStringLiteral("expressDetail")), 80);

    // An 81st is refused and the count stays 80.
    define(QStringLiteral("第八十一项"), 0, 0);
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().text, QStringLiteral("自定义项目最多不能超过80个！"));
    EXPECT_EQ(Definitions(QStringLiteral("expressDetail")), 80);
    // Another table has its own eighty.
    dlg->reject();
    prompter->clear();
    open(QStringLiteral("expressList"));
    define(QStringLiteral("第八十一项"), 0, 0);
    EXPECT_TRUE(prompter->calls().isEmpty());
    EXPECT_EQ(Definitions(QStringLiteral("expressList")), 1);

    prompter->clear();
    // A redefinition of an item is refused too once its table holds 80 rows, and the stored
    // caption stays 第八十项.
    open(QStringLiteral("expressDetail"), eightieth);
    define(QStringLiteral("改名"), 0, 0);
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().text, QStringLiteral("自定义项目最多不能超过80个！"));
    EXPECT_EQ(Stored(QStringLiteral("expressDetail"), eightieth).caption,
              QStringLiteral("第八十项"));
}

TEST_F(CustomFieldDialogTest, RedefiningKeepsTheDataTypeAndShowsExpressionsByCaption) {
    open(QStringLiteral("expressList"));
    // Data type index 2 is Money and kind 3 is the calculated one. Known captions are stored as
    // field names, and the unknown [不存在] is kept as typed.
    const QString name =
        define(QStringLiteral("金额"), 2, 3, QStringLiteral("[单价]*[数量]+[收件人姓名]+[不存在]"));
    ASSERT_TRUE(prompter->calls().isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("expressList"), name).expression,
              QStringLiteral("[user_aaaaaa]*[user_bbbbbb]+[toName]+[不存在]"));
    // Kind 0 stores no expression even when one was typed.
    const QString plain = define(QStringLiteral("备注"), 0, 0, QStringLiteral("[单价]"));
    EXPECT_TRUE(Stored(QStringLiteral("expressList"), plain).expression.isEmpty())
        << "only calculated items keep an expression";
    dlg->reject();
    prompter->clear();

    open(QStringLiteral("expressList"), name);
    EXPECT_EQ(field(), name);
    EXPECT_EQ(c<QLineEdit>("edtCaption")->text(), QStringLiteral("金额"));
    // On a redefinition the data type is shown but locked, and the expression is turned back into
    // captions. The dialog is wide because the kind is calculated.
    EXPECT_FALSE(c<QComboBox>("LBEDataType")->isEnabled());
    EXPECT_EQ(c<QComboBox>("LBEDataType")->currentText(), QStringLiteral("小数/金额"));
    EXPECT_EQ(c<QComboBox>("LBEFieldType")->currentText(), QStringLiteral("运算表达式"));
    EXPECT_EQ(c<QLineEdit>("edtExpression")->text(),
              QStringLiteral("[单价]*[数量]+[收件人姓名]+[不存在]"));
    EXPECT_EQ(dlg->width(), 780);

    // The expression keys append to the trimmed text.
    click("btnClearExpression");
    // Index 1 of the usable combo is 单价. Adding it and then the keys * ( 1 . 5 ) gives
    // "[单价]*(1.5)".
    c<QComboBox>("comBoxEhMayUseField")->setCurrentIndex(1);
    click("btnAddToExpression");
    click("btnKey*");
    click("btnKey(");
    click("btnKey1");
    click("btnKey.");
    click("btnKey5");
    click("btnKey)");
    EXPECT_EQ(c<QLineEdit>("edtExpression")->text(), QStringLiteral("[单价]*(1.5)"));

    // This Yes answers the restart offer that follows a successful redefinition.
    prompter->answerYes();
    click("btnOk");
    const Definition d = Stored(QStringLiteral("expressList"), name);
    // Money is kept because the data type cannot change, and the new expression is stored by field
    // names.
    EXPECT_EQ(d.dataType, QStringLiteral("Money"));
    EXPECT_EQ(d.expression, QStringLiteral("[user_aaaaaa]*(1.5)"));
    EXPECT_EQ(Definitions(QStringLiteral("expressList")), 2) << "a redefinition adds nothing";
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << "a redefinition closes the dialog";
    ASSERT_EQ(prompter->calls().size(), 1) << "the restart is offered once";
    EXPECT_TRUE(RestartRequested());
    // The flag is cleared again after the check, so the requested restart does not stay set past
    // this test.
    SetRestartRequested(false);
}

TEST_F(CustomFieldDialogTest, OnlyTheCalculatedKindShowsTheWideExpressionPanel) {
    open(QStringLiteral("expressDetail"));
    // The dialog is shown because isVisible is false for every child of a hidden window.
    dlg->show();
    auto* kind = c<QComboBox>("LBEFieldType");
    // The sequence switches into and out of kind 3 twice. Only kind 3 shows the panel at 780 wide;
    // every other kind is 360.
    for (int k : {3, 0, 1, 3, 2}) {
        kind->setCurrentIndex(k);
        EXPECT_EQ(c<QWidget>("pnlExpression")->isVisible(), k == 3);
        EXPECT_EQ(dlg->width(), k == 3 ? 780 : 360);
    }
    dlg->reject();
    // Rejecting after only changing the kind stores nothing and asks nothing.
    EXPECT_TRUE(prompter->calls().isEmpty()) << "nothing stored, no restart offered";
}
