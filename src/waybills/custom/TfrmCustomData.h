#pragma once

#include "widgets/TfrmBase.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class DataSet;
class DataSetModel;
class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

// "可选项数据录入/修改/选择": the options of the pick-list and data-window
// columns. Opened for one column it lets the user choose an option (the row
// current on closing); opened without one it maintains the options of every
// such column.
class TfrmCustomData : public TfrmBase {
    Q_OBJECT
public:
    // Refuses with "没有需要维护的可选项！" (and returns nullptr) when no column
    // has options.
    static std::unique_ptr<TfrmCustomData> Create(const QString& fieldName = {},
                                                  QWidget* parent = nullptr);

    // Maintenance mode, modal.
    static void Open(QWidget* parent);
    // Choosing mode, modal: the ID of the row current on closing, 0 when the
    // option table is empty or no column has options.
    static int Choose(QWidget* parent, const QString& fieldName);

    ~TfrmCustomData() override;

    bool Choosing() const { return !m_fieldName.isEmpty(); }
    // The option table shown (the column name of the chosen item).
    QString CurrentTable() const { return m_table; }
    int CurrentID() const;
    DataSet* Data() const { return m_qryData; }

protected:
    void done(int result) override;

private:
    struct Item {
        QString caption;
        QString fieldName;
    };
    TfrmCustomData(const QString& fieldName, const QList<Item>& items, QWidget* parent);
    void BuildLayout();
    QHBoxLayout* BuildButtonBar();
    void ItemChoice(int index);
    void NewRecord(DataSet& ds);
    void BeforePost(DataSet& ds);
    void AfterPost(DataSet& ds);
    void Navigate(const std::function<void()>& step);
    void UpdateButtons();
    void UpdateFooter();

    QString m_fieldName;
    QList<Item> m_items;
    QString m_table;
    DataSet* m_qryData = nullptr;
    DataSetModel* m_model = nullptr;
    QGroupBox* m_rgItems = nullptr;
    QButtonGroup* m_itemButtons = nullptr;
    QTableView* m_gridData = nullptr;
    QLabel* m_lblFooter = nullptr;
    QPushButton* m_btnClose = nullptr;
    QList<QPushButton*> m_navButtons;
};
