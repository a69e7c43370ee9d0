/*
 * Fetches a page with the widget's own network manager and shows it with setHtml. Only one request
 * is live at a time: m_reply tracks it, and stop() abandons it. The requested address is kept
 * lower-cased, because the final address after redirects must begin with it.
 */
#include "shell/main/SideBar.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

SideBar::SideBar(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("WBMain"));
    setOpenExternalLinks(true);
    setFrameShape(QFrame::NoFrame);
}

SideBar::~SideBar() {
    stop();
}

void SideBar::navigate(const QUrl& url) {
    stop();
    m_home = url.toString().toLower();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A transfer that stays idle for 15 seconds is aborted and ends as an error, so failed()
    // follows.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_net.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void SideBar::stop() {
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void SideBar::replyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    // A reply that is no longer the current one (stopped or replaced) is only deleted, and no
    // signal is emitted for it.
    if (m_reply != reply)
        return;
    m_reply.clear();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 covers replies that carry no HTTP status; redirects are followed by the
    // request, so the final status is what is checked.
    const bool ok = reply->error() == QNetworkReply::NoError && (status == 0 || status < 300) &&
                    reply->url().toString().toLower().startsWith(m_home);
    if (!ok) {
        emit failed();
        return;
    }
    const QByteArray body = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    QString text;
    // All GB-family charsets are decoded as GB18030, which covers both GBK and GB2312; anything
    // else is decoded as UTF-8.
    if (type.contains(QLatin1String("gb2312")) || type.contains(QLatin1String("gbk")) ||
        type.contains(QLatin1String("gb18030"))) {
        QStringDecoder gbk("GB18030");
        text = gbk.decode(body);
    } else {
        text = QString::fromUtf8(body);
    }
    setHtml(text);
    emit loaded();
}
