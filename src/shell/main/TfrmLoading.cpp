/*
 * Paints a fixed-size splash picture and gets it on screen before the event loop runs. The picture
 * has a diagonal blue gradient, a parcel emblem with a barcode label, the title and subtitle, a
 * thin rule and a line saying the database is being opened. ShowNow centres the window, shows it
 * and repaints it at once. It then processes the pending events, excluding user input, so the
 * picture appears while startup work continues on the same thread.
 */
#include "shell/main/TfrmLoading.h"

#include "widgets/TfrmBase.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

TfrmLoading::TfrmLoading(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TfrmLoading"));
    setFixedSize(492, 293);
    // paintEvent fills the whole rectangle, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TfrmLoading::ShowNow() {
    TfrmBase::Centre(this);
    show();
    repaint();
    // Only paint and window events are handled here, so clicks and keys cannot reach the program
    // while it is still starting up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmLoading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, QColor(0x1d, 0x5f, 0x8c));
    sky.setColorAt(1, QColor(0x0b, 0x2d, 0x4a));
    p.fillRect(r, sky);

    // A parcel with a waybill label, the program's emblem.
    const QRectF box(44, 74, 120, 104);
    p.setPen(QPen(QColor(0x7a, 0x4e, 0x1c), 2));
    p.setBrush(QColor(0xd9, 0xa4, 0x5b));
    p.drawRoundedRect(box, 6, 6);
    p.setBrush(QColor(0xc0, 0x8a, 0x44));
    // A darker vertical stripe 18 pixels wide, centred on the box and running its full height,
    // stands for packing tape.
    p.drawRect(QRectF(box.center().x() - 9, box.top(), 18, box.height()));
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    const QRectF label(box.left() + 14, box.top() + 52, 64, 40);
    p.drawRect(label);
    p.setPen(QPen(Qt::black, 2));
    // Twelve bars spaced 4.5 pixels apart run from 6 to 55.5 pixels inside the 64-wide label. Bars
    // 0, 3, 6 and 9 (i % 3 == 0) reach 28 pixels down; the rest stop at 24.
    for (int i = 0; i < 12; ++i) {
        const qreal x = label.left() + 6 + i * 4.5;
        p.drawLine(QPointF(x, label.top() + 8), QPointF(x, label.top() + ((i % 3) ? 24 : 28)));
    }
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    p.drawLine(QPointF(label.left() + 6, label.bottom() - 7),
               QPointF(label.right() - 6, label.bottom() - 7));

    p.setPen(Qt::white);
    QFont title = TfrmBase::BaseFont(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(190, 70, 290, 56), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tovenmark"));
    p.setFont(TfrmBase::BaseFont(18));
    p.setPen(QColor(0xd6, 0xe9, 0xf5));
    p.drawText(QRectF(192, 128, 290, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("快递单打印软件 专业版"));

    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // A faint white rule, 24 pixels in from each side, separates the title area from the status
    // lines below.
    p.drawLine(QPointF(24, 222), QPointF(r.width() - 24, 222));
    p.setFont(TfrmBase::BaseFont(13));
    p.setPen(QColor(0xd6, 0xe9, 0xf5));
    p.drawText(QRectF(24, 230, r.width() - 48, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("正在打开数据库，请稍候……"));
    p.setPen(QColor(0x8f, 0xb4, 0xcc));
    p.drawText(QRectF(24, 254, r.width() - 48, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Morrowin软件"));
}
