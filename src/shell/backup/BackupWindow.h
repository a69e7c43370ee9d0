#pragma once

class QWidget;

// Opens the backup and restore window modally: the backup page for the menu
// "数据备份", the restore page (restorePage = true) for "数据恢复". A
// successful restore asks the program to restart on the restored database.
void ShowBackupWindow(QWidget* parent, bool restorePage);
