/*
 * Installs Qt's Chinese translations and checks that Qt's own texts then appear in Chinese. The
 * checks cover message box buttons, a non-native file dialog's labels, the type and date columns
 * of its file list, and a line edit's standard context menu. The test asserts first that
 * installation succeeded, since every later check depends on it. labelTexts collects the text of
 * every QLabel under a widget.
 */
#include "core/QtTranslations.h"
#include "widgets/DialogPrompter.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList labelTexts(const QWidget& w) {
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// Qt's own buttons, file dialogs and edit menus speak Chinese like the rest
// of the program, whatever the system's language.
TEST(QtTranslations, QtsOwnDialogsSpeakChinese) {
    const auto translations = InstallQtTranslations();
    ASSERT_TRUE(translations) << "Qt's Chinese translations are not installed";

    QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("确认吗？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));

    QFileDialog dialog(nullptr, QStringLiteral("打开"));
    // The Qt-drawn dialog has the QLabel children that labelTexts reads.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(labelTexts(dialog).join(u'|').contains(QStringLiteral("文件名")))
        << labelTexts(dialog).join(u'|').toStdString();

    // The file list: the type and the date of a folder in Chinese.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("子目录")));
    QFileDialog files(nullptr, QStringLiteral("打开"), dir.path());
    // Dates are switched to Chinese before the dialog is shown and fills its list.
    DialogPrompter::ShowChineseDates(files);
    files.show();
    const QAbstractItemModel* list = files.findChild<QAbstractItemView*>("treeView")->model();
    QModelIndex row;
    // The file model loads the folder asynchronously, so the test polls until the subfolder's row
    // appears.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QModelIndexList found = list->match(
            list->index(0, 0, files.findChild<QAbstractItemView*>("treeView")->rootIndex()),
            Qt::DisplayRole, QStringLiteral("子目录"));
        row = found.value(0);
        return row.isValid();
    }));
    // Column 2 holds the type; column 3 must match the Chinese locale's short format of the
    // folder's modification time.
    EXPECT_EQ(list->index(row.row(), 2, row.parent()).data().toString(), QStringLiteral("文件夹"));
    const QDateTime modified = QFileInfo(dir.filePath(QStringLiteral("子目录"))).lastModified();
    EXPECT_EQ(list->index(row.row(), 3, row.parent()).data().toString(),
              QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
    files.close();

    QLineEdit edit;
    // The caller owns the menu that createStandardContextMenu returns, so unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (const QAction* a : menu->actions())
        actions << a->text();
    EXPECT_TRUE(actions.join(u'|').contains(QStringLiteral("复制")))
        << actions.join(u'|').toStdString();
}

} // namespace
