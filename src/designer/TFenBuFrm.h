#pragma once

#include <QDialog>

class QButtonGroup;

// "分布": joining the selected elements edge to edge and giving them one
// height or width.
class TFenBuFrm : public QDialog {
public:
    explicit TFenBuFrm(QWidget* parent = nullptr);

    int join() const;   // 0 "不改变", 1 "水平首尾相连", 2 "垂直首尾相连"
    int height() const; // 0 "不改变", 1 "缩放高度到最小", 2 "缩放高度到最大"
    int width() const;  // 0 "不改变", 1 "缩放宽度到最小", 2 "缩放宽度到最大"
    void setChoice(int join, int height, int width);

private:
    QButtonGroup* JoinRGp;
    QButtonGroup* ZoomHRGp;
    QButtonGroup* ZoomWRGp;
};
