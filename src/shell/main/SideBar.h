#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkReply;

// The side bar's page: fetched over HTTP and shown as rich text. A page that
// cannot be fetched, or whose address ends up outside the side-bar address
// (a captive portal, a parked domain), is not shown: failed() is emitted.
class SideBar : public QTextBrowser {
    Q_OBJECT
public:
    explicit SideBar(QWidget* parent = nullptr);
    ~SideBar() override;

    void navigate(const QUrl& url);
    void stop();
    bool busy() const { return !m_reply.isNull(); }

signals:
    void loaded();
    void failed();

private:
    void replyFinished(QNetworkReply* reply);

    QNetworkAccessManager m_net;
    QPointer<QNetworkReply> m_reply;
    QString m_home;
};
