#pragma once

// What the harnesses share: the readers take paths, so each input is written
// to a file first, and a few checks every reader owes its caller.

#include "core/AppError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The folder the inputs are written to, kept for the whole run.
inline const QTemporaryDir& FuzzWorkDir() {
    static const QTemporaryDir dir;
    if (!dir.isValid())
        abort();
    return dir;
}

// `data` written to `name` in the work folder; returns the path.
inline QString WriteFuzzInput(const QByteArray& data, const QString& name) {
    const QString path = FuzzWorkDir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        abort();
    return path;
}

inline QString WriteFuzzInput(const uint8_t* data, size_t size, const QString& name) {
    return WriteFuzzInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), name);
}

// A refusal must tell the user something: an empty message box is a fault.
inline void CheckRefusal(const AppError& e) {
    if (e.text().trimmed().isEmpty())
        abort();
}
