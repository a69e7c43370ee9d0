#pragma once

#include <QString>
#include <exception>

// A failure the user must be told about. Windows do not catch it; the
// application's handler shows text() in the box captioned "Morrowin软件".
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& text() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends an operation silently, as when the user declines a question.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};
