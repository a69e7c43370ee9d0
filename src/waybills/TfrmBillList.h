#pragma once

#include "core/DataSet.h"
#include "printing/render/PrintMode.h"
#include "waybills/logic/WaybillEditor.h"
#include "widgets/TfrmMDIChildBase.h"

#include <QHash>
#include <functional>

class BrowsePage;
class DataSetModel;
class FieldBinder;
class PopupComboBox;
class QuickFillPane;
class QComboBox;
class DateBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class UserColumnGrids;

// "单据管理打印": the window of daily use, where waybills are entered and
// browsed. The entry page is a view of the waybill editor; the browse page
// lists the stored waybills the editor follows.
class TfrmBillList : public TfrmMDIChildBase {
    Q_OBJECT
public:
    explicit TfrmBillList(QWidget* parent = nullptr);
    ~TfrmBillList() override;

    WaybillEditor& editor() { return m_editor; }
    DataSet& qryBrowse() { return m_browse; }

    // How the window opens the dialogs of the other parts; tests and the
    // program set them, an unset one is simply not offered.
    static inline std::function<void(QWidget*)> OpenExpressCompany;
    static inline std::function<void(QWidget*)> OpenSysPar;
    // The template administration ("管理"); true when templates changed.
    static inline std::function<bool(QWidget*)> OpenTemplateAdmin;

    // The pages of pgctlMain.
    void showEntryPage();
    void showBrowsePage();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusEntered() override;

private:
    QWidget* BuildTopBar();
    QWidget* BuildEntryPage();
    QWidget* BuildNav(QWidget* page);
    QWidget* BuildHead(QWidget* page);
    QGroupBox* BuildSender(QWidget* page);
    QGroupBox* BuildRecipient(QWidget* page);
    QGroupBox* BuildOther(QWidget* page);
    QGroupBox* BuildCustom(QWidget* page);
    QWidget* BuildBottom(QWidget* page);
    QWidget* BuildBrowsePage();
    QLineEdit* AddEdit(QWidget* parent, const QString& column, int maxLength = 0);
    QPlainTextEdit* AddMemo(QWidget* parent, const QString& column);
    void AddBoxEntries(QWidget* box, QGridLayout* grid, WaybillColumns::Group group);
    QPushButton* AddButton(QWidget* parent, const char* name, const QString& text,
                           std::function<void()> onClick);

    void ApplyDefaultBrowseFilter();
    void FillPrintFormatCombo();
    void btnPrintClick(PrintMode mode);
    void btnAdminFmtClick();
    void FillCompanyCombo();
    void FillSenderCombo();
    void dsEditStateChange();
    void pgctlMainChange(int index);
    void qryBrowseAfterScroll();
    void btnPriorClick(bool forward);
    void btnCopyExpressNoClick();
    void comBoxEhShipTypeEditButtons0Click();
    void btntoInfoClick();
    void btnAddtoInfoClick();
    void escapePressed();
    void focusColumn(const QString& column);
    void ConnectQuickFill(QuickFillPane* pane);
    // Runs a handler the way every window's events run: a failure shows its
    // message, a declined question nothing.
    void guarded(const std::function<void()>& handler);

    WaybillEditor m_editor;
    DataSet m_browse;
    BrowsePage* m_browsePage = nullptr;
    UserColumnGrids* m_customGrids = nullptr;

    QTabWidget* pgctlMain = nullptr;
    QWidget* tsIn = nullptr;
    QWidget* tsInQuery = nullptr;
    QPushButton* btnSysSetup = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* dbBBtnAppend = nullptr;
    QPushButton* dbBBtnDelete = nullptr;
    QPushButton* dbBBtnEdit = nullptr;
    QPushButton* dbBBtnSave = nullptr;
    QPushButton* dbBBtnCancel = nullptr;
    QComboBox* cbxEhPrintFormat = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnAdminFmt = nullptr;
    DateBox* dtPic = nullptr;
    PopupComboBox* comBoxEhShipType = nullptr;
    FieldBinder* shipTypeBinder = nullptr;
    QToolButton* btnShipTypeEdit = nullptr;
    QLineEdit* dbEditListNo = nullptr;
    PopupComboBox* cbxEhFromInfo = nullptr;
    QTableView* gridEhcustom = nullptr;
    QTableView* gridEhList = nullptr;
    QTabWidget* pgCtlBottom = nullptr;
    QHash<QString, QWidget*> m_entries; // entry control of each column
};
