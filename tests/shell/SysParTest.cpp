/*
 * Exercises the preferences dialog. LoadValues fills its controls from the ComSys table, the main
 * window's ini file and the autostart entry, and StoreValues, run by Apply or OK, writes them
 * back. Any edit enables Apply, Apply stores at once and disables itself again, and Cancel leaves
 * values already stored alone. The shortcut is stored as a number, and the recent-days field is
 * tied to its check box.
 */
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "shell/syspar/Autostart.h"
#include "shell/syspar/TfrmSysPar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {
// Keys of the ComSys rows that the dialog reads, paired by index with the values written in
// StoredValuesComeBackIntoTheControls.
const QStringList kComSysNames{"EXITAPPCONFIR", "IAM",           "SWITCHINAUTONEW",
                               "POSTEDAUTONEW", "BILLNONEWTYPE", "HOTKEYONKEYIN"};

int ComSysRows() {
    QSqlQuery q = OpenQuery(QStringLiteral("select count(*) from ComSys"));
    // -1 marks a query that returned no row, which no real count can equal.
    return q.next() ? q.value(0).toInt() : -1;
}
QString MainIni() {
    return FormIniFileName(QStringLiteral("TfrmMain"));
}
QString NearDay(const char* key) {
    return ReadIniString(MainIni(), QStringLiteral("sysPar"), QString::fromLatin1(key),
                         QStringLiteral("<none>"));
}
} // namespace

class SysParTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Clearing the table before the dialog is built makes every test start from the dialog's
        // built-in defaults.
        ExecSQL(QStringLiteral("delete from ComSys"));
        dlg = std::make_unique<TfrmSysPar>();
        dlg->LoadValues();
    }
    // Finds a child by object name; a missing name is reported as a failed expectation that names
    // it.
    template <class T> T* c(const char* name) const {
        T* w = dlg->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Sends a real mouse click at the button's centre, so it goes through the same event path as a
    // user's click.
    void click(const char* button) { QTest::mouseClick(c<QPushButton>(button), Qt::LeftButton); }
    std::unique_ptr<TfrmSysPar> dlg;
};

TEST_F(SysParTest, DefaultsLoadWithApplyDisabledAndOkStoresNothing) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("首选项"));
    EXPECT_EQ(dlg->size(), QSize(455, 353));
    EXPECT_FALSE(c<QPushButton>("btnApply")->isEnabled());
    EXPECT_FALSE(c<QCheckBox>("chk_AutoRun")->isChecked());
    EXPECT_FALSE(c<QCheckBox>("chk_ExitAppConfir")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("RG_gexin0")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("rgpBillNo0")->isChecked());
    EXPECT_EQ(c<QKeySequenceEdit>("HotKeyOnKeyIn")->keySequence(),
              QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
    EXPECT_TRUE(c<QCheckBox>("ChkNearDayRepeat")->isChecked());
    EXPECT_TRUE(c<QLineEdit>("LENearDayRepeat")->isEnabled());

    click("btnOk");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // OK with nothing changed leaves the table empty and creates no ini file and no autostart
    // entry.
    EXPECT_EQ(ComSysRows(), 0);
    EXPECT_FALSE(QFile::exists(MainIni()));
    EXPECT_FALSE(QFile::exists(AutostartLocation()));
}

TEST_F(SysParTest, StoredValuesComeBackIntoTheControls) {
    // 24641 is Ctrl + Shift + 'A' = 16384 + 8192 + 65, which the shortcut editor must show.
    const QStringList values{"1", "2", "1", "1", "3", "24641"};
    for (int i = 0; i < kComSysNames.size(); ++i)
        WriteComSys(kComSysNames[i], values[i]);
    // A stored "0" unchecks the recent-days box, and that disables its field.
    WriteIniStrings(MainIni(), QStringLiteral("sysPar"),
                    {QStringLiteral("NearDayRepeat"), QStringLiteral("NearDayRepeatDays")},
                    {QStringLiteral("0"), QString()});
    // Any autostart entry checks the box, even one that names another program.
    WriteAutostart(QStringLiteral("/somewhere/tovenmark"));

    dlg->LoadValues();
    EXPECT_FALSE(c<QPushButton>("btnApply")->isEnabled());
    EXPECT_TRUE(c<QCheckBox>("chk_AutoRun")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("chk_ExitAppConfir")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("RG_gexin2")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("chk_SwitchInAutoNew")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("chk_PostedAutoNew")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("rgpBillNo3")->isChecked());
    EXPECT_EQ(c<QKeySequenceEdit>("HotKeyOnKeyIn")->keySequence(),
              QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A)));
    EXPECT_FALSE(c<QCheckBox>("ChkNearDayRepeat")->isChecked());
    EXPECT_FALSE(c<QLineEdit>("LENearDayRepeat")->isEnabled());

    // Storing what was loaded writes the same texts back.
    dlg->StoreValues();
    for (int i = 0; i < kComSysNames.size(); ++i)
        EXPECT_EQ(ReadComSys(kComSysNames[i], QStringLiteral("<none>")), values[i]) << i;
    // Storing rewrites the entry with this program's path instead of keeping the loaded one.
    EXPECT_EQ(ReadAutostart(), QCoreApplication::applicationFilePath());
}

TEST_F(SysParTest, EveryChangeEnablesApplyAndApplyStoresAtOnce) {
    struct Change {
        const char* what;
        std::function<void()> act;
    };
    const Change changes[] = {
        {"autorun", [&] { c<QCheckBox>("chk_AutoRun")->click(); }},
        {"exit", [&] { c<QCheckBox>("chk_ExitAppConfir")->click(); }},
        {"iam", [&] { c<QRadioButton>("RG_gexin1")->click(); }},
        {"billno", [&] { c<QRadioButton>("rgpBillNo2")->click(); }},
        {"days",
         [&] {
             // Clearing first leaves "12" alone in the field instead of appending it to the
             // default 30.
             c<QLineEdit>("LENearDayRepeat")->clear();
             QTest::keyClicks(c<QLineEdit>("LENearDayRepeat"), "12");
         }},
        {"hotkey",
         [&] {
             QTest::keyClick(c<QKeySequenceEdit>("HotKeyOnKeyIn"), Qt::Key_W, Qt::AltModifier);
         }},
    };
    for (const Change& ch : changes) {
        SCOPED_TRACE(ch.what);
        ch.act();
        EXPECT_TRUE(c<QPushButton>("btnApply")->isEnabled());
        click("btnApply");
        EXPECT_FALSE(c<QPushButton>("btnApply")->isEnabled());
    }
    // Each control started at its default, so the single change in the loop produced the value
    // checked here; for example, autostart went from unchecked to checked.
    EXPECT_EQ(ReadAutostart(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(ReadComSys(QStringLiteral("EXITAPPCONFIR")), QStringLiteral("1"));
    EXPECT_EQ(ReadComSys(QStringLiteral("IAM")), QStringLiteral("1"));
    EXPECT_EQ(ReadComSys(QStringLiteral("BILLNONEWTYPE")), QStringLiteral("2"));
    EXPECT_EQ(NearDay("NearDayRepeatDays"), QStringLiteral("12"));
    // Alt + 'W' = 32768 + 87 = 32855.
    EXPECT_EQ(ReadComSys(QStringLiteral("HOTKEYONKEYIN")), QString::number(32768 + 'W'));

    // Applied values stay stored after "取消"; unchecking autorun removes the entry.
    c<QCheckBox>("chk_AutoRun")->click();
    click("btnApply");
    EXPECT_TRUE(ReadAutostart().isEmpty());
    c<QCheckBox>("chk_ExitAppConfir")->click();
    // The exit confirmation, now unchecked but not applied, must still read "1" after Cancel.
    click("btnCancel");
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(ReadComSys(QStringLiteral("EXITAPPCONFIR")), QStringLiteral("1"));
}

TEST_F(SysParTest, CtrlQTypedIntoTheShortcutEditorStores16465) {
    auto* key = c<QKeySequenceEdit>("HotKeyOnKeyIn");
    key->clear();
    // A second combination replaces the first: the word holds one key.
    QTest::keyClick(key, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(key, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(key->keySequence(), QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
    click("btnOk");
    // 16384 for Ctrl plus 81 for 'Q'.
    EXPECT_EQ(ReadComSys(QStringLiteral("HOTKEYONKEYIN")), QStringLiteral("16465"));
}

TEST_F(SysParTest, ShortcutEditorTakesOnlyCtrlOrAltAndResetsToCtrlQ) {
    auto* key = c<QKeySequenceEdit>("HotKeyOnKeyIn");
    QTest::keyClick(key, Qt::Key_W, Qt::AltModifier);
    const QKeySequence altW(QKeyCombination(Qt::AltModifier, Qt::Key_W));
    ASSERT_EQ(key->keySequence(), altW);
    // Keys that fire while the user types are refused; the shortcut stays.
    for (const QKeyCombination plain :
         {QKeyCombination(Qt::Key_A), QKeyCombination(Qt::Key_Backspace),
          QKeyCombination(Qt::ShiftModifier, Qt::Key_B)}) {
        QTest::keyClick(key, plain.key(), plain.keyboardModifiers());
        // Each of these keys lacks Ctrl and Alt, so the editor must keep Alt+W.
        EXPECT_EQ(key->keySequence().toString(), altW.toString()) << plain.key();
    }
    c<QPushButton>("btnHotKeyDefault")->click();
    EXPECT_EQ(key->keySequence(), QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
}

TEST_F(SysParTest, RecentDaysFieldFollowsItsCheckBox) {
    auto* chk = c<QCheckBox>("ChkNearDayRepeat");
    auto* days = c<QLineEdit>("LENearDayRepeat");

    // A new installation names no days: the field shows the month the
    // repeat question uses then.
    EXPECT_TRUE(chk->isChecked());
    EXPECT_EQ(days->text(), QStringLiteral("30"));

    // Checked with an empty field: stored as that month, never as "0",
    // which searches the whole history.
    chk->click();
    // The first click unchecked and emptied the field; this one checks it again and leaves the
    // field empty.
    chk->click();
    EXPECT_TRUE(chk->isChecked());
    EXPECT_TRUE(days->text().isEmpty());
    click("btnApply");
    EXPECT_EQ(NearDay("NearDayRepeat"), QStringLiteral("1"));
    EXPECT_EQ(NearDay("NearDayRepeatDays"), QStringLiteral("30"));
    // Applying also writes the month back into the field.
    EXPECT_EQ(days->text(), QStringLiteral("30"));

    // Unchecking empties and disables the field; the stored days are empty.
    days->setText(QStringLiteral("30"));
    chk->click();
    EXPECT_FALSE(days->isEnabled());
    EXPECT_TRUE(days->text().isEmpty());
    click("btnOk");
    EXPECT_EQ(NearDay("NearDayRepeat"), QStringLiteral("0"));
    EXPECT_EQ(NearDay("NearDayRepeatDays"), QString());
}

TEST_F(SysParTest, TreeNodesSwitchPages) {
    auto* tree = c<QTreeWidget>("tvLeft");
    auto* pages = c<QStackedWidget>("pgCtl");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const char* nodes[] = {"常用选项", "快捷键", "快递单录入"};
    // Items are visited out of order, so each page index must follow the item and not the order of
    // the visits.
    for (int i : {2, 0, 1}) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), QString::fromUtf8(nodes[i]));
        tree->setCurrentItem(tree->topLevelItem(i));
        EXPECT_EQ(pages->currentIndex(), i);
    }
}
