/*
 * Shows a fixed-size, always-on-top progress dialog for long work that runs on the GUI thread.
 * Start sets it up with one or two gauges, centres it, restarts the clock and paints it at once.
 * Follow wraps Start and the main gauge in a callback that starts the bar on its first report. The
 * time label is refreshed on each report and on each paint.
 */
#include "widgets/TFrmGaugeBar.h"

#include "core/DataRoutines.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {
constexpr int WindowWidth = 420;
constexpr int Margin = 12;
const QString Waiting = QStringLiteral("正在准备数据……");
const QString Spent = QStringLiteral("耗时：");
// Letting events through at every step would cost more than the work.
constexpr int StepsPerRefresh = 50;
} // namespace

TFrmGaugeBar::TFrmGaugeBar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      gM(new QProgressBar(this)), lblM(new QLabel(Waiting, this)), gD(new QProgressBar(this)),
      lblD(new QLabel(Waiting, this)), lblTimes(new QLabel(Spent, this)) {
    setWindowTitle(QStringLiteral("正在准备数据，请稍候..."));
    const int inner = WindowWidth - 2 * Margin;
    // Fixed rows: the window changes height only between the two layouts.
    lblM->setGeometry(Margin, 8, inner, 18);
    gM->setGeometry(Margin, 28, inner, 20);
    lblD->setGeometry(Margin, 54, inner, 18);
    gD->setGeometry(Margin, 74, inner, 20);
    for (QProgressBar* g : {gM, gD}) {
        g->setRange(0, 100);
        g->setValue(0);
        g->setTextVisible(true);
    }
    lblTimes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFixedSize(WindowWidth, 135);
    lblTimes->setGeometry(Margin, height() - 30, inner, 18);
}

void TFrmGaugeBar::Start(int maximum, const QString& text, bool detail) {
    lblTimes->hide();
    // Without the detail row the window shrinks to 95 pixels, and the time label moves up to
    // follow the new bottom edge.
    const int h = detail ? 135 : 95;
    setFixedSize(WindowWidth, h);
    lblD->setVisible(detail);
    gD->setVisible(detail);
    lblTimes->setGeometry(Margin, h - 26, WindowWidth - 2 * Margin, 18);
    gM->setMaximum(maximum);
    // A blank or all-space text keeps whatever the label already shows.
    if (!text.trimmed().isEmpty())
        lblM->setText(text);
    gM->setValue(0);
    gD->setValue(0);
    lblTimes->setText(Spent + FormatElapsed(0));
    lblTimes->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_clock.start();
    show();
    // repaint() paints at once, so the first state is visible even when the caller blocks the
    // event loop right after this call.
    repaint();
}

std::function<void(int, int)> TFrmGaugeBar::Follow(const QString& text) {
    // Each call gets its own started flag, so every new callback restarts the gauge and the clock
    // on its first report.
    return [this, text, started = false](int done, int total) mutable {
        if (!started) {
            Start(total, text, false);
            started = true;
        }
        gM->setValue(done);
        updateElapsed();
        // With a total of 120, events run at done 0, 50, 100 and 120, so the final report is
        // always let through.
        if (done % StepsPerRefresh == 0 || done == total)
            QApplication::processEvents();
    };
}

qint64 TFrmGaugeBar::elapsedMs() const {
    // Before the first Start the clock is invalid, so the time reads zero.
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

void TFrmGaugeBar::updateElapsed() {
    const QString text = Spent + FormatElapsed(elapsedMs());
    if (lblTimes->text() != text)
        lblTimes->setText(text);
}

void TFrmGaugeBar::paintEvent(QPaintEvent* event) {
    updateElapsed();
    QDialog::paintEvent(event);
}
