/*
 * Builds the "分布" dialog: three option groups in a row, for joining edge to edge, height scaling
 * and width scaling, then OK and cancel buttons. Each make call sets the matching button-group
 * member that join(), height() and width() read. setChoice presets all three groups, typically
 * with the values read from an earlier run.
 */
#include "designer/TFenBuFrm.h"

#include "designer/OptionGroups.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFenBuFrm::TFenBuFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FenBuFrm"));
    setWindowTitle(QStringLiteral("分布"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // JoinRGp is passed so make can set it; join() and setChoice dereference it later, so it must
    // be set here.
    groups->addWidget(OptionGroups::make(
        this, QStringLiteral("JoinRGp"), QStringLiteral("相连"),
        {QStringLiteral("不改变"), QStringLiteral("水平首尾相连"), QStringLiteral("垂直首尾相连")},
        JoinRGp));
    groups->addWidget(
        OptionGroups::make(this, QStringLiteral("ZoomHRGp"), QStringLiteral("高度缩放"),
                           {QStringLiteral("不改变"), QStringLiteral("缩放高度到最小"),
                            QStringLiteral("缩放高度到最大")},
                           ZoomHRGp));
    groups->addWidget(
        OptionGroups::make(this, QStringLiteral("ZoomWRGp"), QStringLiteral("宽度缩放"),
                           {QStringLiteral("不改变"), QStringLiteral("缩放宽度到最小"),
                            QStringLiteral("缩放宽度到最大")},
                           ZoomWRGp));
    layout->addLayout(groups);
    OptionGroups::addButtons(this, layout, QStringLiteral("OkBtn"), QStringLiteral("CnlBtn"));
}

// Returns -1 when no button in the group is checked, as QButtonGroup::checkedId does.
int TFenBuFrm::join() const {
    return JoinRGp->checkedId();
}
int TFenBuFrm::height() const {
    return ZoomHRGp->checkedId();
}
int TFenBuFrm::width() const {
    return ZoomWRGp->checkedId();
}

// The three values go to the groups in the same order as the getters read them: join, height,
// width.
void TFenBuFrm::setChoice(int join, int height, int width) {
    OptionGroups::check(JoinRGp, join);
    OptionGroups::check(ZoomHRGp, height);
    OptionGroups::check(ZoomWRGp, width);
}
