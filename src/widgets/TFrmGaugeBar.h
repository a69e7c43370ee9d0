#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QLabel;
class QProgressBar;

// The shared progress window of long data operations: a main gauge, an
// optional detail gauge and the time spent so far. Callers set gM and gD
// themselves and let the event loop run between steps; every repaint
// refreshes the elapsed time.
class TFrmGaugeBar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGaugeBar(QWidget* parent = nullptr);

    void Start(int maximum, const QString& text, bool detail);
    // A progress callback for work that reports (done, total): the first
    // report starts the main gauge with `text`; every report moves it, and
    // every few steps the window is repainted. The bar must outlive it.
    std::function<void(int done, int total)> Follow(const QString& text);
    // Refreshes lblTimes now (a repaint does it too).
    void updateElapsed();
    qint64 elapsedMs() const;

    QProgressBar* gM;
    QLabel* lblM;
    QProgressBar* gD;
    QLabel* lblD;
    QLabel* lblTimes;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QElapsedTimer m_clock;
};
