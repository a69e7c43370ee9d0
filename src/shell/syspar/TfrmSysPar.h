#pragma once

#include "widgets/TfrmBase.h"

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QKeySequenceEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// "首选项": the program's options. Values live in the autostart entry, in
// ComSys and in the main window's ini file; "应用" stores them at once, "确定"
// stores them when something changed since the last store.
class TfrmSysPar : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSysPar(QWidget* parent = nullptr);

    // Creates the window, loads the values, shows it modally and stores the
    // values when the user leaves with "确定" after a change.
    static void Open(QWidget* parent);

    void LoadValues();
    void StoreValues();
    bool Changed() const;

private:
    QWidget* buildGeneralPage();
    QWidget* buildHotKeyPage();
    QWidget* buildEntryPage();
    QHBoxLayout* buildButtons();
    void connectChanges();
    void SetChanged();
    void ShowPage(int index);
    void ChkNearDayRepeatClick();
    void btnOkClick();
    void btnApplyClick();

    QTreeWidget* m_tvLeft = nullptr;
    QStackedWidget* m_pgCtl = nullptr;
    QCheckBox* m_chkAutoRun = nullptr;
    QCheckBox* m_chkExitAppConfir = nullptr;
    QButtonGroup* m_rgGexin = nullptr;
    QKeySequenceEdit* m_hotKey = nullptr;
    QCheckBox* m_chkSwitchInAutoNew = nullptr;
    QCheckBox* m_chkPostedAutoNew = nullptr;
    QCheckBox* m_chkNearDayRepeat = nullptr;
    QLineEdit* m_leNearDayRepeat = nullptr;
    QButtonGroup* m_rgpBillNo = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnApply = nullptr;
};
