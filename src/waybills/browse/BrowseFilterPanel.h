#pragma once

#include "waybills/logic/BrowseFilter.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class WaybillEditor;

// The filter panel of the browse page: the field combo with one value
// input at a time, the buttons that add, clear and reset conditions, the
// list of conditions, "显示发件人信息" and whether printed waybills are shown. It edits the page's
// filter and asks for the list to be read again.
class BrowseFilterPanel : public QWidget {
    Q_OBJECT
public:
    BrowseFilterPanel(BrowseFilter& filter, WaybillEditor& editor, QWidget* parent);

    void btnReFilterClick();
    void btnClearFilterClick();
    void btnAddFilterClick();
    // The list was read: its fields again, nothing to add yet.
    void listOpened();
    bool showsSenders() const;
    void setShowsSenders(bool shown);
    bool addEnabled() const;
    // The print log's part of the list's condition: "已打印", "未打印" or
    // nothing (every waybill).
    SqlCondition printedCondition() const;
    void setAddEnabled(bool enabled);

signals:
    // The conditions changed: the list must be read again.
    void filterChanged();
    // The user clicked "显示发件人信息".
    void senderColumnsToggled();

private:
    QHBoxLayout* BuildInputs();
    void showConditions();
    void comBoxFilterChange();
    // Clearing or resetting the conditions shows printed and unprinted alike.
    void showAllPrinted();

    BrowseFilter& m_filter;
    WaybillEditor& m_editor;
    QComboBox* comBoxFilter = nullptr;
    QWidget* pnlKeyword = nullptr;
    QLineEdit* editFilterVal = nullptr;
    QWidget* pnlNumeric = nullptr;
    QDoubleSpinBox* calcStart = nullptr;
    QDoubleSpinBox* calcEnd = nullptr;
    QWidget* pnlPeriod = nullptr;
    QDateEdit* dtStart = nullptr;
    QDateEdit* dtEnd = nullptr;
    QWidget* pnlCompany = nullptr;
    QComboBox* comBoxEhFilterVal = nullptr;
    QPushButton* btnAddFilter = nullptr;
    QPushButton* btnClearFilter = nullptr;
    QPushButton* btnReFilter = nullptr;
    QCheckBox* chkShowFormInf = nullptr;
    QComboBox* comBoxPrinted = nullptr;
    QTreeWidget* valListFilter = nullptr;
};
