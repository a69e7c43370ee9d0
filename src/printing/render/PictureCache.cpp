/*
 * Keeps decoded pictures in two size-bounded caches behind one mutex, so repeated requests hand
 * back the same QImage instead of decoding again. File pictures are keyed by path and are reused
 * only while the file's modification time and size still match the cached entry. Field pictures
 * are keyed by their raw bytes. Decoding runs outside the lock, so two threads may decode the same
 * picture at once, and the later insert replaces the earlier one. clear empties both caches.
 */
#include "printing/render/PictureCache.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>

namespace {

// Decoded pixels kept, in KiB: the pictures of a few templates and the
// picture fields of a run of waybills. The least used go first beyond it.
constexpr qsizetype kMaxKiB = 128 * 1024;

// Cost is in KiB and at least 1, so a tiny image still counts against the limit; a 100×100 ARGB32
// image of 40 000 bytes costs 39. An image costing more than the whole limit is not kept by
// QCache.
qsizetype costOf(const QImage& image) {
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

struct FileEntry {
    QDateTime modified;
    qint64 size = 0;
    QImage image;
};

QMutex& cacheMutex() {
    static QMutex m;
    return m;
}

QCache<QString, FileEntry>& fileCache() {
    static QCache<QString, FileEntry> c(kMaxKiB);
    return c;
}

QCache<QByteArray, QImage>& bytesCache() {
    static QCache<QByteArray, QImage> c(kMaxKiB);
    return c;
}

} // namespace

QImage PictureCache::file(const QString& path, QString* error) {
    if (error)
        error->clear();
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists())
        return QImage();
    {
        QMutexLocker lock(&cacheMutex());
        const FileEntry* hit = fileCache().object(path);
        // A hit needs both the time and the size to match, so a file replaced on disk is read and
        // decoded again.
        if (hit && hit->modified == info.lastModified() && hit->size == info.size())
            return hit->image;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取图片：%1").arg(path);
        return QImage();
    }
    QImage image;
    if (!image.loadFromData(file.readAll()) || image.isNull()) {
        if (error)
            *error = QStringLiteral("无法解码图片：%1").arg(path);
        return QImage();
    }
    QMutexLocker lock(&cacheMutex());
    fileCache().insert(path, new FileEntry{info.lastModified(), info.size(), image}, costOf(image));
    return image;
}

QImage PictureCache::bytes(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QImage();
    {
        QMutexLocker lock(&cacheMutex());
        if (const QImage* hit = bytesCache().object(bytes))
            return *hit;
    }
    QImage image;
    if (!image.loadFromData(bytes))
        return QImage();
    QMutexLocker lock(&cacheMutex());
    bytesCache().insert(bytes, new QImage(image), costOf(image));
    return image;
}

void PictureCache::clear() {
    QMutexLocker lock(&cacheMutex());
    fileCache().clear();
    bytesCache().clear();
}
