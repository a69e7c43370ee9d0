#pragma once

#include "core/DataSet.h"
#include "widgets/TfrmBase.h"

class DataNavigator;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QStatusBar;
class QTableView;

// "自定义快速通道格式设置": the channels of quick fill and the line rules of
// each. The built-in channels are shown read-only and can be restored; the
// user's own can be added, made the default, edited row by row and deleted.
class TfrmQuickWayDefine : public TfrmBase {
    Q_OBJECT
public:
    // Opens on `channel` when it exists, else on the preselected one.
    explicit TfrmQuickWayDefine(const QString& channel, QWidget* parent = nullptr);
    ~TfrmQuickWayDefine() override;

    DataSet& qryQW() { return m_rows; }
    QString channel() const;
    void selectChannel(const QString& name);

    // The actions of the top row.
    void btnNewClick();
    void btnDelClick();
    void btnDefaultClick();
    void btnBackFormatClick();

    void done(int result) override;

private:
    QHBoxLayout* BuildChannelRow();
    DataNavigator* BuildRowButtons();
    QHBoxLayout* BuildBody();
    void FillChannels(const QString& wanted);
    void comBoxQWChange();
    // A row being edited is written before the rows are left.
    void postPending();
    void qryQWNewRecord(DataSet& ds);
    void qryQWBeforePost(DataSet& ds);
    void qryQWBeforeDelete(DataSet& ds);
    void qryQWAfterDelete();

    DataSet m_rows;
    // The channel whose rows are open: the combo moves on before they close.
    QString m_openChannel;
    QComboBox* m_channels = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_restore = nullptr;
    QTableView* m_grid = nullptr;
    DataNavigator* m_buttons = nullptr;
    QStatusBar* m_status = nullptr;
};
