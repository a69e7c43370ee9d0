#pragma once

#include "core/SqlCondition.h"
#include "widgets/TfrmMDIChildBase.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantList>

class DataSet;
class DataSetModel;
class GridFooter;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// "查询统计": stored waybills joined with their goods lines, narrowed by
// conditions the user adds one at a time, with a statistic under each
// column, sorting by title, export and printing.
class TfrmQueryStat : public TfrmMDIChildBase {
    Q_OBJECT
public:
    explicit TfrmQueryStat(QWidget* parent = nullptr);
    ~TfrmQueryStat() override;

    // A filter item: caption shown, column of the statement.
    struct FilterItem {
        QString caption;
        QString key;
        QString dataType; // of a user-defined column: "VarChar", "Integer", "Money", ...
    };
    const QList<FilterItem>& FilterItems() const { return m_items; }

    void btnResetClick();
    void btnClearClick();
    void btnAddClick();
    void comBoxFilterChange();
    // Sets the footer choice of a column ("0" none, "1" sum, "2" average,
    // "3" count) as its selector does.
    void SetFooterChoice(const QString& field, const QString& choice);
    QString FooterText(const QString& field) const;

    DataSet* qryList;
    QTableView* gridEhList;
    GridFooter* gridFooter;
    QComboBox* comBoxFilter;
    QLineEdit* editFilterVal;
    QWidget* pnlNumeric;
    QDoubleSpinBox* calcStart;
    QDoubleSpinBox* calcEnd;
    QWidget* pnlDate;
    QDateEdit* dateStart;
    QDateEdit* dateEnd;
    QComboBox* comBoxShipType;
    QPushButton* btnAdd;
    QPushButton* btnClear;
    QPushButton* btnReset;
    QPushButton* btnList;
    QTableWidget* valListFilter;
    QMenu* popList;

private:
    struct Condition {
        QString caption;
        QString shown;          // in the condition list
        SqlCondition condition; // "and key like ?" with its value
    };
    enum class Editor { Keyword, Range, Period, Company };

    QHBoxLayout* buildFilterRow();
    QTableWidget* buildConditionList();
    QVBoxLayout* buildListSide();
    void buildListMenu();
    void connectFilter();
    void buildFilterItems();
    Editor editorOf(const FilterItem& item) const;
    // The listed conditions with one more, or with the item's condition replaced.
    QList<Condition> withCondition(const QString& caption, const QString& shown,
                                   const SqlCondition& condition) const;
    QList<Condition> withPeriod(const QString& caption, const QString& key, QDate start,
                                QDate end) const;
    // Lists the conditions and shows their result; false, with the
    // database's message, when the statement fails.
    bool apply(const QList<Condition>& conditions);
    void afterOpen();
    void rebuildFooters();
    void updateFooter(int column);
    // The footer as printed under the list: the chosen statistic's name
    // over its value, columns in the order shown; none when nothing is chosen.
    QList<QStringList> printedFooter() const;
    void fitColumns();
    void updateListActions();
    void updateAddButton();

    QList<FilterItem> m_items;
    QString m_baseSql;
    QList<Condition> m_conditions;
    DataSetModel* m_model;
    QStackedWidget* m_editors = nullptr; // the value editor of each kind of filter item
    QList<QAction*> m_rowActions;
    QAction* m_autoFit;
};
