#pragma once

#include <QComboBox>

// A combo box that says when its list is about to drop down, so that a
// list another window changed can be read again first.
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToShowPopup();
};
