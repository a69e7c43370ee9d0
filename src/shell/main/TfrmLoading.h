#pragma once

#include <QWidget>

// The borderless picture shown in the middle of the screen while the
// database is being opened and brought up to date.
class TfrmLoading : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLoading(QWidget* parent = nullptr);
    // Shows the form and paints it at once: the event loop is not running yet.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* event) override;
};
