#pragma once

#include "printing/print/PrintOutput.h"
#include "waybills/logic/BrowseFilter.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class BrowseFilterPanel;
class DataSet;
class DataSetModel;
class FrozenColumns;
class GridFooter;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class WaybillEditor;

// The page "浏览" of the waybill window: the stored waybills in a read-only
// grid with a footer of counts and sums, the filter panel with its list of
// conditions, the list's context menu and batch printing. It works on the
// window's browse list and tells the window when the user wants a waybill
// in the editor.
class BrowsePage : public QWidget {
    Q_OBJECT
public:
    BrowsePage(DataSet& browse, WaybillEditor& editor, QWidget* parent = nullptr);
    ~BrowsePage() override;

    // Where the shell opens a tracking address; tests catch it here.
    static inline std::function<void(const QUrl&)> OpenUrl;
    // Where the window's print jobs go; empty = the template's printer.
    static inline PrintOutput Output;
    // The exchange file entries of the context menu, given the IDs of the
    // listed waybills ("供他人导入") or what re-reads the list once waybills
    // are stored ("导入业务数据"). Unset ones are not offered.
    static inline std::function<void(QWidget*, const QVariantList&)> ExportForOthers;
    static inline std::function<void(QWidget*, const std::function<void()>& afterImport)>
        ImportWaybills;

    const BrowseFilter& filter() const { return m_filter; }

    // "复位过滤条件": the last seven days; also how the window opens.
    void btnReFilterClick();
    void btnClearFilterClick();
    void btnAddFilterClick();
    void btnRefreshClick();
    // Re-reads the list with its current statement, keeping the row.
    void refreshKeepingRow();
    // The template chosen from a batch or single print menu.
    void printBatch(int templateId);
    void printCurrent(int templateId);

signals:
    // The user asked for the current waybill in the editor (double-click,
    // "修改当前单据(双击)").
    void editRequested(const QString& id);

private:
    QWidget* BuildHelp();
    QWidget* BuildBottomBar();
    GridFooter* BuildFooter();
    void BuildMenu();
    QMenu* TemplateMenu(QMenu* menu, bool batch);

    // The filter's conditions with the print log's.
    SqlCondition listCondition() const;
    void openList();
    void labelPrintLogFields();
    void qryBrowseAfterOpen();
    void updateFooter();
    void fitColumns(const QStringList& columns = {});
    void applySenderColumns();
    void dsBrowseStateChange();

    void chkShowFormInfClick();
    void ppMenuExp_BPopup();
    void nEditCurrentBillClick();
    void ndelSelsListClick();
    void nTraceExpressClick();
    void findInList();
    QVariantList listedIds(bool onlySelected) const;

    DataSet& m_browse;
    WaybillEditor& m_editor;
    BrowseFilter m_filter;
    QString m_lastFind;
    DataSetModel* m_model = nullptr;
    FrozenColumns* m_frozen = nullptr;
    BrowseFilterPanel* m_filterPanel = nullptr;

    QPushButton* btnRefresh = nullptr;
    QLabel* labInf = nullptr;
    QPushButton* btnMultiPrint = nullptr;
    QWidget* RGPrintOrder = nullptr;
    QRadioButton* rbByShown = nullptr;
    QRadioButton* rbByNumber = nullptr;
    QCheckBox* chkOnlyPrintSelected = nullptr;
    QCheckBox* chkOnlyUnprinted = nullptr;
    QTableView* gridEhList = nullptr;
    GridFooter* footer = nullptr;
    QMenu* ppMenuExp_B = nullptr;
    QMenu* nSinglePrint = nullptr;
    QAction* nExport = nullptr;
    QAction* nSelExpressAll = nullptr;
    QAction* nEditCurrentBill = nullptr;
    QAction* ndelSelsList = nullptr;
    QAction* nTraceExpress = nullptr;
    QAction* nCalColAutoWidth = nullptr;
};
