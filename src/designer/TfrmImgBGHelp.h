#pragma once

#include <QDialog>

// "关于背景图片": what a form picture must be like to be of use.
class TfrmImgBGHelp : public QDialog {
public:
    explicit TfrmImgBGHelp(QWidget* parent = nullptr);
};
