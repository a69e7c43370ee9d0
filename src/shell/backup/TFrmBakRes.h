#pragma once

#include "core/backup/TBackupFile.h"

#include <QDialog>
#include <memory>

class ScratchFolder;

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "数据备份与恢复": the backup page writes the database and a description
// into a ".tvb" archive; the restore page opens an archive, shows the
// description written with it and puts its database in place, after which
// the program restarts.
class TFrmBakRes : public QDialog {
    Q_OBJECT
public:
    TFrmBakRes(QWidget* parent, bool restoreMode);
    ~TFrmBakRes() override;

    // Button handlers; failures are thrown as AppError for the
    // application's error handler.
    void BtnBakupClick();
    void btnOpenClick();
    void BtnRestorClick();

    // The extracted database the restore button would put in place.
    QString restoreFile() const { return m_restoreFile; }

    QLabel* lblInf;
    QPlainTextEdit* MemoBakInf;
    QPushButton* BtnBakup;
    QPushButton* BtnRestor;
    QPushButton* btnOpen;
    QPushButton* BtnExit;
    QProgressBar* pbWork;
    TBackupFile BakupFile;

private:
    void showProgress(qint64 done, qint64 total);
    void discardExtracted();

    bool m_restoreMode;
    QString m_restoreFile;
    std::unique_ptr<ScratchFolder> m_extracted;
};
