#pragma once

#include "widgets/TfrmBase.h"

// "关于…": program name, version, the data folder in use and a way to the
// system information program.
class TfrmAbout : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // "内部版本号：<major> (Build:<minor>)".
    static QString VersionLabel();
    // "数据文件夹：<folder>": where this run keeps the database, which an
    // installed program moves into the user's home.
    static QString DataDirLabel();
    // Starts the system information program; says so when there is none.
    static void btnSysInfoClick();
};
