#pragma once

#include <QDialog>

class QButtonGroup;

// "对齐": how the selected elements line up, one group per direction.
class TAlignFrm : public QDialog {
public:
    explicit TAlignFrm(QWidget* parent = nullptr);

    // 0 "不改变", 1 "左对齐", 2 "右对齐", 3 "平均分布".
    int horizontal() const;
    // 0 "不改变", 1 "上对齐", 2 "下对齐", 3 "平均分布".
    int vertical() const;
    void setChoice(int horizontal, int vertical);

private:
    QButtonGroup* HRGp;
    QButtonGroup* VRGp;
};
