#pragma once

#include <QIODevice>
#include <QString>

class QByteArray;
class QFileDevice;
class QSaveFile;

// What the user is told when a file could not be written through `device`
// (a QSaveFile, which leaves nothing at the name then): "无法写入文件“name”："
// and why, in words that say what to do (the folder is missing, read-only
// or not ours to write, the disk is full). The system's own English is
// never shown.
QString FileWriteErrorText(const QString& fileName, const QFileDevice& device);

// Writes the whole of `bytes` through `file` (not yet open) and gives it its
// name only once all of it is on disk. QSaveFile::commit() does not see a
// failure of the last buffered bytes, so they are flushed and checked first:
// a full disk would otherwise leave a file cut short at its name. On false,
// nothing is at the name that was not there before; FileWriteErrorText says why.
bool SaveWholeFile(QSaveFile& file, const QByteArray& bytes,
                   QIODevice::OpenMode mode = QIODevice::WriteOnly);
