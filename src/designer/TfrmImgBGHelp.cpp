/*
 * Shows a fixed-width modal note on form pictures: one red, word-wrapped label per entry of the
 * list below, closed by a single default button that accepts the dialog.
 */
#include "designer/TfrmImgBGHelp.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImgBGHelp::TfrmImgBGHelp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImgBGHelp"));
    setWindowTitle(QStringLiteral("关于背景图片"));
    auto* layout = new QVBoxLayout(this);
    // The first entry is the heading and the rest are the numbered rules; each becomes its own
    // label, so a new rule needs only a new string here.
    const QStringList lines = {
        QStringLiteral("使用背景图片请注意以下事项："),
        QStringLiteral(
            "1、使用背景图功能的目的是为了设计格式的方便，仅作为位置参考，不会打印出来。"),
        QStringLiteral(
            "2、图片文件分辨率必须是96DPI，建议用效果好的扫描仪扫描原件得到图片文件，一定不要"
            "用数码相机。"),
        QStringLiteral(
            "3、要注意图片必须是完整且没有失真，尤其是左边和上边一定要精确，多一毫米少一毫米都"
            "会影响设计格式时的精准性，也不得有多余的白边，更不得歪歪斜斜。"),
        QStringLiteral("4、背景图仅作为设置格式时的参考，最终效果以打印出来的结果为准。"),
    };
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: red;"));
        layout->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("我知道了"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // With the width fixed, the word-wrapped labels break their lines within 480 pixels and the
    // dialog grows only downward.
    setFixedWidth(480);
}
