/*
 * Lets the user pick a skin from the .qss files of the skins folder. Each selection is applied to
 * the running program at once through the shared SkinEngine, and only Apply stores the choice in
 * the user's "_Skin" setting. An index of -1 stands for the standard look throughout.
 */
#include "shell/main/TFrmSetSkin.h"

#include "core/AppPaths.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "shell/main/SkinEngine.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFrmSetSkin::TFrmSetSkin(SkinEngine& skin, QWidget* parent) : TfrmBase(parent), m_skin(skin) {
    setObjectName(QStringLiteral("TFrmSetSkin"));
    setWindowTitle(QStringLiteral("更换皮肤"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 12);
    root->setSpacing(12);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("皮肤"), this);
    m_skinLBE = new QComboBox(this);
    m_skinLBE->setObjectName(QStringLiteral("SkinLBE"));
    m_skinLBE->setMinimumWidth(220);
    label->setBuddy(m_skinLBE);
    row->addWidget(label);
    row->addWidget(m_skinLBE, 1);
    root->addLayout(row);

    auto* buttons = new QHBoxLayout;
    m_btnWinSkin = new QPushButton(QStringLiteral("还原为Windows标准"), this);
    m_btnWinSkin->setObjectName(QStringLiteral("btnWinSkin"));
    m_savBtn = new QPushButton(QStringLiteral("应用"), this);
    m_savBtn->setObjectName(QStringLiteral("SavBtn"));
    m_savBtn->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {m_btnWinSkin, m_savBtn, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    setMinimumWidth(440);

    {
        // Signals are blocked while the list is filled, so preselecting the stored skin neither
        // previews it nor enables Apply.
        const QSignalBlocker block(m_skinLBE);
        const QStringList names =
            QDir(SkinsDir).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
        m_skinLBE->addItems(names);
        m_skinLBE->setCurrentIndex(-1);
        if (!names.isEmpty()) {
            // The stored per-user name comes first; without one, the name of the skin file loaded
            // now is used. findText gives -1 for a name no longer in the folder, which leaves
            // nothing selected.
            QString current = ReadComSys(CurrentUser + QStringLiteral("_Skin"), {});
            if (current.trimmed().isEmpty())
                current = QFileInfo(m_skin.SkinFile()).fileName();
            m_skinLBE->setCurrentIndex(m_skinLBE->findText(current));
        }
    }

    connect(m_skinLBE, &QComboBox::currentIndexChanged, this, [this] { SkinLBEChange(); });
    connect(m_btnWinSkin, &QPushButton::clicked, this, [this] { btnWinSkinClick(); });
    connect(m_savBtn, &QPushButton::clicked, this, [this] { SavBtnClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSetSkin::SkinLBEChange() {
    // Deselecting switches the sheet off but keeps it loaded. A file that is gone or cannot be
    // read leaves the previous look unchanged.
    if (m_skinLBE->currentIndex() < 0) {
        m_skin.SetActive(false);
    } else {
        const QString path = SkinsDir + m_skinLBE->currentText();
        if (QFileInfo(path).isFile() && m_skin.LoadFromFile(path))
            m_skin.SetActive(true);
    }
    // Any change, including a failed preview, enables Apply.
    m_savBtn->setEnabled(true);
}

void TFrmSetSkin::btnWinSkinClick() {
    m_skinLBE->setCurrentIndex(-1);
    m_savBtn->setEnabled(true);
}

void TFrmSetSkin::SavBtnClick() {
    const QString name = m_skinLBE->currentIndex() < 0 ? QString() : m_skinLBE->currentText();
    // Clear runs first, so the standard look, or a file that cannot be read, ends with the engine
    // off. An empty name is stored for the standard look, and an unreadable file's name is still
    // stored.
    m_skin.Clear();
    if (!name.isEmpty() && QFileInfo(SkinsDir + name).isFile() &&
        m_skin.LoadFromFile(SkinsDir + name))
        m_skin.SetActive(true);
    WriteComSys(CurrentUser + QStringLiteral("_Skin"), name, {});
    Prompter::current().inform(
        QStringLiteral(
            "成功应用并保存，如果您在使用皮肤过程中遇到任何问题，\r请还原为Windows标准皮肤。"),
        QStringLiteral("系统提示"));
    m_savBtn->setEnabled(false);
}
