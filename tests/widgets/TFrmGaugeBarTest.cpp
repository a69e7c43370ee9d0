/*
 * Tests the progress window's title, stay-on-top flag and starting labels, then calls Start twice.
 * Each call must reset both gauges to zero and set the main maximum. The detail gauge and its
 * label must show only when asked, giving a height of 135 or 95. The elapsed-time label must stay
 * visible and formatted.
 */
#include "widgets/TFrmGaugeBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(TFrmGaugeBar, StartLaysOutOneOrTwoGauges) {
    TFrmGaugeBar bar;
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("正在准备数据，请稍候..."));
    EXPECT_TRUE(bar.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(bar.lblM->text(), QStringLiteral("正在准备数据……"));
    EXPECT_EQ(bar.lblD->text(), QStringLiteral("正在准备数据……"));
    struct Case {
        int maximum;
        QString text;
        bool detail;
        int height;
        QString label;
    };
    const Case cases[] = {
        {50, QStringLiteral("正在导入快递单"), true, 135, QStringLiteral("正在导入快递单")},
        {7, QStringLiteral("  "), false, 95, QStringLiteral("正在导入快递单")}};
    for (const Case& c : cases) {
        // Gauges are set to 3 first so that Start's reset to zero is observable.
        bar.gM->setValue(3);
        bar.gD->setValue(3);
        bar.Start(c.maximum, c.text, c.detail);
        EXPECT_TRUE(bar.isVisible());
        EXPECT_EQ(bar.height(), c.height);
        EXPECT_EQ(bar.gD->isVisible(), c.detail);
        EXPECT_EQ(bar.lblD->isVisible(), c.detail);
        EXPECT_EQ(bar.gM->maximum(), c.maximum);
        EXPECT_EQ(bar.gM->value(), 0);
        EXPECT_EQ(bar.gD->value(), 0);
        EXPECT_EQ(bar.lblM->text(), c.label);
        EXPECT_TRUE(bar.lblTimes->isVisible());
        EXPECT_TRUE(
            bar.geometry().contains(bar.lblTimes->geometry().translated(bar.geometry().topLeft())));
        bar.repaint();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^耗时：\\d{2,}分\\d{2}秒\\d{3}毫秒$"))
                        .match(bar.lblTimes->text())
                        .hasMatch())
            << bar.lblTimes->text().toStdString();
        // When the variable is set, a half-filled window is saved, as gauge-135.png or
        // gauge-95.png.
        if (qEnvironmentVariableIsSet("TVM_SCREENSHOT_DIR")) {
            bar.gM->setValue(c.maximum / 2);
            bar.grab().save(qEnvironmentVariable("TVM_SCREENSHOT_DIR") +
                            QStringLiteral("/gauge-%1.png").arg(c.height));
        }
    }
}
