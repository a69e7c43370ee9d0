/*
 * Drives a SideBar against local HTTP servers that each send one canned response. It checks that
 * the bar emits loaded and shows the page only when the request ends on the address it was sent
 * to. A redirect elsewhere, an error status or a refused connection must emit failed instead.
 */
#include "shell/main/SideBar.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Answers every request on a local port with one fixed response.
class OneAnswerServer : public QTcpServer {
public:
    explicit OneAnswerServer(QByteArray response) : m_response(std::move(response)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Waits for the blank line that ends the request headers before answering,
                    // then disconnects so the client sees the end of the reply.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write(m_response);
                    s->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one, which url() reads back.
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    QByteArray m_response;
};

QByteArray Page(const QByteArray& status, const QByteArray& extraHeaders, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}
} // namespace

TEST(SideBar, ShowsThePageOnlyWhenItLandsOnTheSideBarAddress) {
    const QByteArray html =
        QStringLiteral("<html><body><p>新版本已发布</p></body></html>").toUtf8();
    OneAnswerServer page(Page("200 OK", "Content-Type: text/html; charset=utf-8\r\n", html));
    // The redirect target answers 200 with the same page, so a failure here comes from landing on
    // /portal/ and not from the content.
    OneAnswerServer elsewhere(Page(
        "302 Found", "Location: " + page.url(QStringLiteral("/portal/")).toUtf8() + "\r\n", {}));
    OneAnswerServer missing(Page("404 Not Found", {}, "gone"));
    // Takes a free port and closes it again, so that connecting to it is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char* what;
        QString url;
        bool shown;
    };
    const Case cases[] = {
        {"page", page.url(QStringLiteral("/sidebar/")), true},
        {"redirected elsewhere", elsewhere.url(QStringLiteral("/sidebar/")), false},
        {"not found", missing.url(QStringLiteral("/sidebar/")), false},
        {"refused", QStringLiteral("http://127.0.0.1:%1/sidebar/").arg(closedPort), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SideBar bar;
        QSignalSpy loaded(&bar, &SideBar::loaded);
        QSignalSpy failed(&bar, &SideBar::failed);
        bar.navigate(QUrl(c.url));
        // Waits up to 20 seconds for either signal; exactly one of the two must have fired.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.size() + failed.size() > 0; }, 20000));
        EXPECT_EQ(loaded.size(), c.shown ? 1 : 0);
        EXPECT_EQ(failed.size(), c.shown ? 0 : 1);
        EXPECT_EQ(bar.toPlainText().contains(QStringLiteral("新版本已发布")), c.shown);
    }
}
