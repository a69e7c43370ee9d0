#pragma once

#include "core/DataSet.h"
#include "widgets/TfrmBase.h"

class BookGrid;
class QAction;

// "快递公司": the express companies with their tracking addresses and the
// default company of new waybills.
class TfrmExpressCompany : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmExpressCompany(QWidget* parent = nullptr);
    ~TfrmExpressCompany() override;

    DataSet& qryEC() { return m_qry; }
    BookGrid* gridEhEC() const { return m_grid; }
    // "设为默认的快递公司" (false) and "取消默认" (true).
    void nUnSetClick(bool unset);
    bool defaultEntriesEnabled() const;

private:
    void BuildMenu();
    void qryECBeforePost(DataSet& ds);

    DataSet m_qry;
    BookGrid* m_grid = nullptr;
};
