/*
 * Builds the "对齐" dialog: two option groups side by side, then OK and cancel buttons. The first
 * group (HRGp, captioned "垂直") is read by horizontal() and the second (VRGp, captioned "水平") by
 * vertical(). setChoice presets both groups before the dialog is shown.
 */
#include "designer/TAlignFrm.h"

#include "designer/OptionGroups.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TAlignFrm::TAlignFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AlignFrm"));
    setWindowTitle(QStringLiteral("对齐"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // HRGp is passed so make can set it; horizontal() and setChoice dereference it later, so it
    // must be set here.
    groups->addWidget(OptionGroups::make(this, QStringLiteral("HRGp"), QStringLiteral("垂直"),
                                         {QStringLiteral("不改变"), QStringLiteral("左对齐"),
                                          QStringLiteral("右对齐"), QStringLiteral("平均分布")},
                                         HRGp));
    groups->addWidget(OptionGroups::make(this, QStringLiteral("VRGp"), QStringLiteral("水平"),
                                         {QStringLiteral("不改变"), QStringLiteral("上对齐"),
                                          QStringLiteral("下对齐"), QStringLiteral("平均分布")},
                                         VRGp));
    layout->addLayout(groups);
    OptionGroups::addButtons(this, layout, QStringLiteral("OkBtn"), QStringLiteral("CnlBtn"));
}

// QButtonGroup::checkedId gives -1 when no button is checked.
int TAlignFrm::horizontal() const {
    return HRGp->checkedId();
}

int TAlignFrm::vertical() const {
    return VRGp->checkedId();
}

// Lets a caller show its previous choice again when it reopens the dialog.
void TAlignFrm::setChoice(int horizontal, int vertical) {
    OptionGroups::check(HRGp, horizontal);
    OptionGroups::check(VRGp, vertical);
}
