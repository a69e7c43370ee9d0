#pragma once

#include <QString>

class QFileDevice;

// What the user is told when a file could not be written through `device`
// (a QSaveFile, which leaves nothing at the name then): "无法写入文件“name”："
// and why, in words that say what to do (the folder is missing, read-only
// or not ours to write, the disk is full). The system's own English is
// never shown.
QString FileWriteErrorText(const QString& fileName, const QFileDevice& device);
