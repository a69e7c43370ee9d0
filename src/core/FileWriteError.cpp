#include "core/FileWriteError.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

// Less room than this left on the disk after a failed write means it filled up.
constexpr qint64 NearlyFullBytes = 1024 * 1024;

// The reason is read off the place the file was to go: by the time the
// user is told, the half-written file is gone again.
QString reason(const QString& fileName, const QFileDevice& device) {
    const QFileInfo target(fileName);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("文件夹“%1”不存在，请另选保存位置。")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    const QStorageInfo volume(folder.absoluteFilePath());
    if (volume.isValid() && volume.isReadOnly())
        return QStringLiteral("该磁盘是只读的，请另选保存位置。");
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return QStringLiteral("没有写入该文件夹的权限，请检查文件夹的权限或另选保存位置。");
    if (device.error() == QFileDevice::ResourceError ||
        (volume.isValid() && volume.bytesAvailable() < NearlyFullBytes))
        return QStringLiteral("磁盘空间不足，请清理磁盘空间或另选保存位置。");
    return QStringLiteral("写入磁盘时出错，请检查磁盘或另选保存位置。");
}

} // namespace

QString FileWriteErrorText(const QString& fileName, const QFileDevice& device) {
    return QStringLiteral("无法写入文件“%1”：")
               .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())) +
           reason(fileName, device);
}

bool SaveWholeFile(QSaveFile& file, const QByteArray& bytes, QIODevice::OpenMode mode) {
    return file.open(mode) && file.write(bytes) == bytes.size() && file.flush() && file.commit();
}
