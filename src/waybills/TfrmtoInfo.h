#pragma once

#include "core/DataSet.h"
#include "widgets/TfrmBase.h"

class BookGrid;
class BookLayout;
class QAction;
class QListWidget;

// "常用收件人列表": the recipient book, sorted into groups. It closes with
// OK ("确定" or a double-click on a row); the caller then reads the current
// row of qrytoInfo.
class TfrmtoInfo : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmtoInfo(QWidget* parent = nullptr);
    ~TfrmtoInfo() override;

    DataSet& qrytoInfo() { return m_qry; }
    QListWidget* listType() const { return m_listType; }
    BookGrid* gridEhtoInfo() const { return m_grid; }
    // "移动/设置分类" of the grid's context menu.
    void nSetTypeClick();
    // Shows the recipients of the selected group (all without groups).
    void listTypeClick();

private:
    void BuildBody(BookLayout& layout);
    void FillGroups();

    DataSet m_qry;
    QListWidget* m_listType = nullptr;
    BookGrid* m_grid = nullptr;
    QAction* m_nSetType = nullptr;
};
