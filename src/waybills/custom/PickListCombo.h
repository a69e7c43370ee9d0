#pragma once

#include <QComboBox>
#include <functional>

// The editor of a pick-list cell: its options are read afresh every time
// the list drops down, so options added meanwhile are offered at once. Text
// may still be typed.
class PickListCombo : public QComboBox {
    Q_OBJECT
public:
    explicit PickListCombo(std::function<QStringList()> options, QWidget* parent = nullptr);
    void showPopup() override;

private:
    std::function<QStringList()> m_options;
};
