/*
 * Checks how loading a template fetches its missing background picture from the address kept in
 * the BACKGROUNDIMAGE_URL setting. TinyHttpServer answers each request from its replies table and
 * logs the asked paths in requested, so each case can check both what was asked for and what
 * landed in ImagesDir. Its socket handlers run only while the code under test spins an event loop,
 * which the fetch does. The other tests call fetchBackground directly to cover a refused
 * connection, a non-HTTP scheme and a save that cannot complete.
 */
#include "TemplateDb.h"

#include "core/AppPaths.h"
#include "core/Settings.h"
#include "printing/template/TemplateStore.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// A tiny HTTP server on 127.0.0.1 that answers from a table of paths and
// records what was asked. It runs in the event loop the fetch spins.
class TinyHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    TinyHttpServer() {
        // Each pending connection gets its own buffer, and bytes are gathered until the blank line
        // that ends the headers arrives, because a request may come in over several reads.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    if (!m_buffers[socket].contains("\r\n\r\n"))
                        return;
                    // The request line is "METHOD path VERSION", so the second space-separated
                    // token is the path. A path missing from the table gets a 404 with the body
                    // "missing".
                    const QByteArray path = m_buffers[socket].split(' ').value(1);
                    requested << QString::fromLatin1(path);
                    const Reply r = replies.value(QString::fromLatin1(path), Reply{404, "missing"});
                    socket->write("HTTP/1.1 " + QByteArray::number(r.status) +
                                  " X\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(r.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + r.body);
                    // The reply announces Connection: close and the server hangs up right after
                    // writing, so the body ends with the connection. The disconnected handler then
                    // deletes the socket.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one, and prefix() reads it back.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }

    QString prefix() const {
        return QStringLiteral("http://127.0.0.1:%1/bg/").arg(m_server.serverPort());
    }

    QMap<QString, Reply> replies;
    QStringList requested;

private:
    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// A real 4×3 PNG encoded in memory. Saved files are compared with these exact bytes.
QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kCode = "EXPRESS_SIGN_USER_1";

TEST(TemplateBackground, MissingPictureIsFetchedOnlyWhenItIsAPlainNamedPicture) {
    TemplateDb db;
    TinyHttpServer server;
    const QByteArray png = pngBytes();
    server.replies["/bg/form.png"] = {200, png};
    // One reply is a 200 whose body is not a picture, and another is a 404 whose body is a valid
    // PNG. Neither may be saved, so both the status and the content are checked.
    server.replies["/bg/notes.jpg"] = {200, "<html>not a picture</html>"};
    server.replies["/bg/%E9%A1%BA%E4%B8%B0.png"] = {200, png};
    server.replies["/bg/gone.jpg"] = {404, png};
    WritePgSet("BACKGROUNDIMAGE_URL", "", server.prefix());

    struct Case {
        QString file;
        bool saved;
        QString request; // empty: nothing may be asked for
    };
    // Names with a folder part or a parent step, in either slash style, must not be asked for at
    // all. The non-ASCII name is requested percent-encoded.
    const Case cases[] = {
        {"form.png", true, "/bg/form.png"},    {"顺丰.png", true, "/bg/%E9%A1%BA%E4%B8%B0.png"},
        {"notes.jpg", false, "/bg/notes.jpg"}, {"gone.jpg", false, "/bg/gone.jpg"},
        {"../escape.png", false, ""},          {"sub/escape.png", false, ""},
        {"..\\escape.png", false, ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so each expectation sees only the requests made by that one load.
        server.requested.clear();
        WritePgSet("BACKGROUNDIMAGE", "VCH" + kCode, c.file);
        const Template t = TemplateStore::load(kCode);
        EXPECT_EQ(t.backgroundFile, c.file);
        EXPECT_EQ(server.requested, c.request.isEmpty() ? QStringList() : QStringList{c.request})
            << c.file.toStdString();
        EXPECT_EQ(QFile::exists(ImagesDir + c.file), c.saved) << c.file.toStdString();
        // backgroundPath is empty exactly when the picture was not saved, so a refused fetch
        // leaves no background to draw.
        EXPECT_EQ(TemplateStore::backgroundPath(t).isEmpty(), !c.saved) << c.file.toStdString();
        if (c.saved)
            EXPECT_EQ(readFile(ImagesDir + c.file), png);
    }
    EXPECT_FALSE(QFile::exists(AppDir + "escape.png"));
    EXPECT_FALSE(QFile::exists(ImagesDir + "sub/escape.png"));

    // A picture already in the images folder is not fetched again.
    server.requested.clear();
    WritePgSet("BACKGROUNDIMAGE", "VCH" + kCode, "form.png");
    TemplateStore::load(kCode);
    EXPECT_TRUE(server.requested.isEmpty());
}

TEST(TemplateBackground, UnreachableOrForeignAddressesLeaveTheBackgroundEmpty) {
    TemplateDb db;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close(); // connection refused from now on

    // Neither a refused connection nor a file: address may yield a saved picture, even when the
    // file: address names a real file.
    for (const QString& prefix : {QStringLiteral("http://127.0.0.1:%1/").arg(port),
                                  QStringLiteral("file://%1").arg(db.dir.path())}) {
        QFile source(db.dir.file("local.png"));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(pngBytes());
        source.close();
        EXPECT_FALSE(TemplateStore::fetchBackground(prefix, "local.png", 2000))
            << prefix.toStdString();
        EXPECT_FALSE(QFile::exists(ImagesDir + "local.png"));
    }
}

// A disk that fills up while the picture is saved keeps no part of it.
TEST(TemplateBackground, AFullDiskKeepsNoPartOfThePicture) {
    TemplateDb db;
    TinyHttpServer server;
    server.replies["/bg/form.png"] = {200, pngBytes()};
    {
        FileSizeLimit limit(16);
        // The limit holds only inside the braces. The request is still made, so the failure comes
        // from the save, and no partial file may remain.
        EXPECT_FALSE(TemplateStore::fetchBackground(server.prefix(), "form.png", 5000));
    }
    EXPECT_EQ(server.requested, QStringList{"/bg/form.png"});
    EXPECT_FALSE(QFile::exists(ImagesDir + "form.png"));
}

} // namespace
