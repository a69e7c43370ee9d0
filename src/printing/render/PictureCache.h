#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoded pictures shared by every job and by the designer's canvas. A PDF
// embeds a picture once only when every page draws the very same QImage
// (Qt's PDF writer shares images by their cache key): decoding a file again
// for each waybill made a PDF of 2 007 waybills 230 MB. The canvas repaints on
// every mouse move of a drag, so it needs the same.
class PictureCache {
public:
    // The picture in the file at `path`, decoded once per version of the
    // file. A blank path or a missing file gives a null image and no error;
    // a file that cannot be read or decoded gives a null image and the
    // message in `error` (when given).
    static QImage file(const QString& path, QString* error = nullptr);
    // The picture in `bytes` (a picture field), decoded once per content; a
    // null image when the bytes are not a picture.
    static QImage bytes(const QByteArray& bytes);
    static void clear();
};
