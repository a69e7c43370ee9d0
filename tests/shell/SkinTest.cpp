/*
 * Copies the skin stylesheets from the built program folder into the test's skins folder. It
 * checks that each skin styles the application and that the name stored for the current user is
 * applied when the main window is built. It also checks that the skin window previews, saves and
 * restores the standard look. The main window's skin object is handed to the dialog, so a choice
 * made there acts on the running window at once.
 */
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/Settings.h"
#include "shell/main/TFrmSetSkin.h"
#include "shell/main/TfrmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>

namespace {
// The skins the build copies into the program folder (<build>/app/skins).
QString BuiltSkinsDir() {
    // TVM_APP_DIR overrides the default, a folder beside the test binary; cleanPath drops the
    // "..", and the trailing slash lets file names be appended directly.
    QString app = qEnvironmentVariable("TVM_APP_DIR");
    if (app.isEmpty())
        app = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    return QDir::cleanPath(app + QStringLiteral("/skins")) + QLatin1Char('/');
}

QStringList ShippedSkins() {
    // Takes only .qss files, sorted by name, so the indexes used below match the dialog's listing.
    return QDir(BuiltSkinsDir()).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
}
} // namespace

class SkinTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        QDir().mkpath(SkinsDir);
        const QString from = BuiltSkinsDir();
        for (const QString& name : ShippedSkins())
            QFile::copy(from + name, SkinsDir + name);
    }
};

TEST_F(SkinTest, AtLeastThreeSkinsShipAndEachStylesTheProgram) {
    const QStringList skins = ShippedSkins();
    ASSERT_GE(skins.size(), 3);
    for (const QString& name : skins) {
        SkinEngine engine;
        ASSERT_TRUE(engine.LoadFromFile(SkinsDir + name)) << name.toStdString();
        engine.SetActive(true);
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
        engine.SetActive(false);
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
}

TEST_F(SkinTest, StoredSkinIsAppliedAtStartAndMissingFileMeansStandardLook) {
    const QString first = ShippedSkins().value(0);
    WriteComSys(CurrentUser + QStringLiteral("_Skin"), first);
    {
        TfrmMain frm;
        EXPECT_TRUE(frm.skinData().Active());
        EXPECT_EQ(frm.skinData().SkinFile(), SkinsDir + first);
    }
    // The first window left its stylesheet on the application; clearing it means an empty
    // stylesheet afterwards shows that the second window applied nothing.
    QFile::remove(SkinsDir + first);
    qApp->setStyleSheet({});
    TfrmMain frm;
    EXPECT_FALSE(frm.skinData().Active());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // A name that reaches outside the skins folder is not followed.
    QFile::copy(SkinsDir + ShippedSkins().value(1), AppDir + QStringLiteral("outside.qss"));
    WriteComSys(CurrentUser + QStringLiteral("_Skin"), QStringLiteral("../outside.qss"));
    TfrmMain other;
    EXPECT_FALSE(other.skinData().Active());
}

TEST_F(SkinTest, SkinWindowPreviewsRestoresAndApplies) {
    TfrmMain frm;
    prompter->clear();
    TFrmSetSkin dlg(frm.skinData(), &frm);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("更换皮肤"));
    QStringList listed;
    for (int i = 0; i < dlg.SkinLBE()->count(); ++i)
        listed << dlg.SkinLBE()->itemText(i);
    EXPECT_EQ(listed, ShippedSkins());
    // No entry is selected, and Save stays disabled until a skin is chosen.
    EXPECT_EQ(dlg.SkinLBE()->currentIndex(), -1);
    EXPECT_FALSE(dlg.SavBtn()->isEnabled());

    // Choosing an entry previews it at once on the main window, shows no message and enables Save.
    dlg.SkinLBE()->setCurrentIndex(1);
    EXPECT_TRUE(frm.skinData().Active());
    EXPECT_EQ(frm.skinData().SkinFile(), SkinsDir + listed[1]);
    EXPECT_TRUE(dlg.SavBtn()->isEnabled());
    EXPECT_TRUE(prompter->calls().isEmpty());

    dlg.SavBtn()->click();
    EXPECT_EQ(ReadComSys(CurrentUser + QStringLiteral("_Skin")), listed[1]);
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(
        prompter->last().text,
        QStringLiteral(
            "成功应用并保存，如果您在使用皮肤过程中遇到任何问题，\r请还原为Windows标准皮肤。"));
    EXPECT_FALSE(dlg.SavBtn()->isEnabled());

    // The stored choice is selected next time.
    {
        TFrmSetSkin again(frm.skinData(), &frm);
        EXPECT_EQ(again.SkinLBE()->currentText(), listed[1]);
    }

    dlg.btnWinSkin()->click();
    EXPECT_FALSE(frm.skinData().Active());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(dlg.SavBtn()->isEnabled());
    dlg.SavBtn()->click();
    EXPECT_EQ(ReadComSys(CurrentUser + QStringLiteral("_Skin"), QStringLiteral("<none>")),
              QString());
}

// The button tagged 99 must keep its exact pixels under every skin, while an untagged button on
// the same window must change, which shows that each skin really applies. The window is shown at a
// fixed size so the grabs compare like with like.
TEST_F(SkinTest, TaggedSideButtonsKeepTheirLookUnderEverySkin) {
    TfrmMain frm;
    frm.resize(1100, 800);
    frm.show();
    auto* side = frm.findChild<QPushButton*>(QStringLiteral("btnbillList"));
    ASSERT_EQ(side->property("tag").toInt(), 99);
    QPushButton plain(QStringLiteral("确定"), &frm);
    plain.setGeometry(300, 300, 84, 31);
    plain.show();
    const QImage sideBefore = side->grab().toImage();
    const QImage plainBefore = plain.grab().toImage();
    for (const QString& name : ShippedSkins()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(frm.skinData().LoadFromFile(SkinsDir + name));
        frm.skinData().SetActive(true);
        EXPECT_EQ(side->grab().toImage(), sideBefore);
        EXPECT_NE(plain.grab().toImage(), plainBefore);
        frm.skinData().SetActive(false);
    }
}
