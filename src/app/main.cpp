#include "core/AppPaths.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetAppDir(QCoreApplication::applicationDirPath());
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Morrowin快递单打印软件Tovenmark专业版"));
    w.showMaximized();
    return app.exec();
}
