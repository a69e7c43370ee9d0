/*
 * Drives the backup and restore dialog. In backup mode, a non-blank note and a chosen file name
 * lead to DatabaseBackup::backup, which writes the archive through the dialog's TBackupFile; its
 * progress callback moves the bar. In restore mode, opening extracts an archive into a scratch
 * folder held in m_extracted, shows the archive's note and records the database file found there,
 * and restoring puts that file in place and asks for a restart. The scratch folder is dropped when
 * another archive is opened, after each restore attempt and when the dialog is destroyed. Handlers
 * report failures by throwing AppError, and a declined question just returns.
 */
#include "shell/backup/TFrmBakRes.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/ScratchFolder.h"
#include "shell/backup/BackupWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Used by both the save and the open file dialog, so archives are written and looked for under the
// same filter.
const QString ArchiveFilter = QStringLiteral("*.tvb(Tovenmark备份文件)|*.tvb");

// Runs its action when the scope ends, whatever way it ends.
template <typename F> struct Finally {
    F f;
    ~Finally() { f(); }
};
// Deduction guide, so that `Finally name{lambda}` takes the lambda's type without naming it.
template <typename F> Finally(F) -> Finally<F>;
} // namespace

// The widgets are created in the initializer list with the dialog as their parent, so Qt deletes
// them with it and the public pointers stay valid for the dialog's whole life.
TFrmBakRes::TFrmBakRes(QWidget* parent, bool restoreMode)
    : QDialog(parent), lblInf(new QLabel(QStringLiteral("备份说明："), this)),
      MemoBakInf(new QPlainTextEdit(this)), BtnBakup(new QPushButton(QStringLiteral("备份"), this)),
      BtnRestor(new QPushButton(QStringLiteral("恢复"), this)),
      btnOpen(new QPushButton(QStringLiteral("打开"), this)),
      BtnExit(new QPushButton(QStringLiteral("关闭"), this)), pbWork(new QProgressBar(this)),
      m_restoreMode(restoreMode) {
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    QFont f = font();
    // The families are tried in order, so a system without the first font falls back to the next
    // one listed.
    f.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(12);
    setFont(f);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pbWork, 1);
    buttons->addSpacing(8);
    // With autoDefault off, none of these buttons becomes the dialog's default, so pressing Enter
    // does not start a backup or a restore.
    for (QPushButton* b : {BtnBakup, btnOpen, BtnRestor, BtnExit}) {
        b->setMinimumWidth(75);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInf);
    layout->addWidget(MemoBakInf, 1);
    layout->addLayout(buttons);
    resize(460, 300);
    // The range is 0 to 100 because showProgress reports a percentage.
    pbWork->setRange(0, 100);
    pbWork->setValue(0);
    pbWork->setTextVisible(true);
    // Keeps its room while hidden so the buttons stay at their size on the right.
    QSizePolicy keep = pbWork->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pbWork->setSizePolicy(keep);
    pbWork->hide();

    BakupFile.setCompressionLevel(TBackupFile::Maximum);
    // The callback captures this; BakupFile is a member, so it never outlives the dialog it calls
    // back into.
    BakupFile.setProgress([this](qint64 done, qint64 total) { showProgress(done, total); });

    // In restore mode the restore button stays disabled until an archive has been opened, and the
    // note is read-only because it shows the note stored in the archive.
    if (restoreMode) {
        BtnBakup->hide();
        BtnRestor->setEnabled(false);
        MemoBakInf->setReadOnly(true);
    } else {
        btnOpen->hide();
        BtnRestor->hide();
        MemoBakInf->setPlainText(DatabaseBackup::defaultNote());
    }

    connect(BtnBakup, &QPushButton::clicked, this, &TFrmBakRes::BtnBakupClick);
    connect(btnOpen, &QPushButton::clicked, this, &TFrmBakRes::btnOpenClick);
    connect(BtnRestor, &QPushButton::clicked, this, &TFrmBakRes::BtnRestorClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Drops any extraction still held when the dialog closes without a restore.
TFrmBakRes::~TFrmBakRes() {
    discardExtracted();
}

void TFrmBakRes::showProgress(qint64 done, qint64 total) {
    // The percentage is computed in 64 bits, so large sizes do not overflow. For example, done 300
    // and total 1200 give 300 * 100 / 1200 = 25; a total of 0 shows 0 instead of dividing by zero.
    pbWork->setValue(total > 0 ? int(done * 100 / total) : 0);
    // Keeps the window painted and movable while the archive is written.
    QCoreApplication::processEvents();
}

// Releases the extraction taken by btnOpenClick; when nothing is held, reset does nothing.
void TFrmBakRes::discardExtracted() {
    m_extracted.reset();
}

// The checks, the confirmation and the file choice all come before any widget changes, so an early
// return leaves the window as it was.
void TFrmBakRes::BtnBakupClick() {
    // A note made only of spaces counts as empty.
    if (MemoBakInf->toPlainText().trimmed().isEmpty())
        throw AppError(QStringLiteral("备份说明不能为空！"));
    Prompter& prompter = Prompter::current();
    if (!prompter.ask(
            QStringLiteral("在备份数据前，请停止其他一切对该数据库的操作！\n确认执行吗？"),
            QStringLiteral("警告")))
        return;
    QString fileName = prompter.saveFile(QStringLiteral("数据备份"), ArchiveFilter,
                                         DatabaseBackup::proposedArchiveName());
    // An empty name means the save dialog was cancelled.
    if (fileName.isEmpty())
        return;
    BtnBakup->setEnabled(false);
    pbWork->setValue(0);
    pbWork->show();
    // This guard is declared before the cursor guard, so on leaving the cursor is restored first
    // and then the button and bar are reset. This happens on success, on a decline and on a throw.
    Finally done{[this] {
        BtnBakup->setEnabled(true);
        // Keeps its room while hidden so the buttons stay at their size on the right.
        QSizePolicy keep = pbWork->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        pbWork->setSizePolicy(keep);
        pbWork->hide();
    }};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Finally cursor{[] { QApplication::restoreOverrideCursor(); }};
    // The name is adjusted before use, so the success message shows the path that was actually
    // written.
    fileName = DatabaseBackup::withArchiveSuffix(fileName);
    // This stays false when an AppError is caught below, which sends that case to the generic
    // failure as well.
    bool written = false;
    try {
        // Declining ends the backup silently, like every declined question.
        auto askToGoOn = [&prompter](const QString& warning) {
            // Each warning raised by the backup comes through here; true continues, and a decline
            // throws Abort to stop the backup part-way.
            if (!prompter.ask(warning + QStringLiteral("\n仍要备份吗？"), QStringLiteral("警告")))
                throw Abort();
            return true;
        };
        written = DatabaseBackup::backup(fileName, MemoBakInf->toPlainText(), BakupFile, askToGoOn);
    } catch (const AppError& e) {
        // The copy of the database could not be taken: say why, then fail
        // like a failed archive.
        prompter.message(Prompter::Icon::Error, QStringLiteral("错误"), e.text());
    }
    // This is reached both when backup returned false and after the specific message above, so the
    // user sees the reason first and then the generic failure.
    if (!written)
        throw AppError(QStringLiteral("数据备份失败！"));
    prompter.message(Prompter::Icon::Information, QStringLiteral("备份成功"),
                     QStringLiteral("成功完成数据备份，备份文件保存于：\n") + fileName);
}

// Each open starts over: the previous extraction and restore file are cleared and the restore
// button is disabled before extracting, so a failed extraction leaves nothing to restore.
void TFrmBakRes::btnOpenClick() {
    Prompter& prompter = Prompter::current();
    if (!prompter.ask(
            QStringLiteral("在恢复数据前，请停止其他一切对该数据库的操作！\n确认执行吗？"),
            QStringLiteral("警告")))
        return;
    const QString archive = prompter.openFile(QStringLiteral("数据恢复"), ArchiveFilter);
    if (archive.isEmpty())
        return;
    // Only one archive is open at a time; an earlier extraction is of no use.
    discardExtracted();
    m_restoreFile.clear();
    BtnRestor->setEnabled(false);
    pbWork->setValue(0);
    pbWork->show();
    Finally done{[this] { pbWork->hide(); }};
    m_extracted = DatabaseBackup::extract(archive, BakupFile);
    // On failure the handler returns with the restore button disabled, and the guard hides the
    // bar.
    if (!m_extracted)
        return;
    const QString folder = m_extracted->path();
    const QString note = DatabaseBackup::readNote(folder);
    // A null note (none was read) keeps what the box already shows, while a present but empty note
    // still replaces it.
    if (!note.isNull())
        MemoBakInf->setPlainText(note);
    BtnRestor->setEnabled(true);
    // The restore button is enabled even if no database was found; BtnRestorClick's first check
    // reports that case.
    m_restoreFile = DatabaseBackup::databaseIn(folder);
}

void TFrmBakRes::BtnRestorClick() {
    // This separates an archive that held no database from no archive having been opened, or a
    // file that has gone since.
    if (m_extracted && m_restoreFile.isEmpty())
        throw AppError(QStringLiteral("备份文件中没有数据库文件"));
    if (m_restoreFile.isEmpty() || !QFileInfo::exists(m_restoreFile))
        throw AppError(QStringLiteral("备份文件不存在，无法恢复！"));
    // Whether the user confirms, declines or replaceDatabase throws, leaving this handler disables
    // the button and drops the extraction, so a further restore needs a new open.
    Finally cleanup{[this] {
        BtnRestor->setEnabled(false);
        discardExtracted();
    }};
    Prompter& prompter = Prompter::current();
    if (!prompter.ask(QStringLiteral("请仔细查看备份说明，是否确认要恢复该数据？"),
                      QStringLiteral("询问")))
        return;
    BtnRestor->setEnabled(false);
    DatabaseBackup::replaceDatabase(m_restoreFile);
    prompter.message(Prompter::Icon::Information, QStringLiteral("提示"),
                     QStringLiteral("数据恢复成功，本软件将立即重启！"));
    // The restart is requested only after replaceDatabase returned without throwing; accept then
    // closes the modal dialog.
    AskRestart(QString(), true);
    accept();
}

// The dialog lives on the stack and is run modally; it is destroyed when exec returns, which also
// discards any extraction left.
void ShowBackupWindow(QWidget* parent, bool restorePage) {
    TFrmBakRes window(parent, restorePage);
    window.exec();
}
