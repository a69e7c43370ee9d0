#pragma once

#include <QLabel>

// An underlined link on the dark top bar of the waybill window: white, red
// while the mouse is over it, and a click opens its web page.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QString url, QWidget* parent = nullptr);
    QString url() const { return m_url; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setColour(const char* colour);
    QString m_url;
};
