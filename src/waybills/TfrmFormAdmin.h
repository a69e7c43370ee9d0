#pragma once

#include "core/DataSet.h"
#include "widgets/TfrmMDIChildBase.h"

class BookGrid;
class QPushButton;

// "发件人地址管理": the user's own shipping addresses, one of which is the
// default sender of new waybills.
class TfrmFormAdmin : public TfrmMDIChildBase {
    Q_OBJECT
public:
    explicit TfrmFormAdmin(QWidget* parent = nullptr);
    ~TfrmFormAdmin() override;

    DataSet& qryFA() { return m_qry; }
    BookGrid* gridFA() const { return m_grid; }
    QPushButton* btnSetDefault() const { return m_setDefault; }
    void btnSetDefaultClick();

private:
    void qryFABeforePost(DataSet& ds);
    void updateButtons();

    DataSet m_qry;
    BookGrid* m_grid = nullptr;
    QPushButton* m_setDefault = nullptr;
};
