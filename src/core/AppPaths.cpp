#include "core/AppPaths.h"

#include <QDir>

QString AppDir;
QString DbFileName;
QString DbPassword;
QString ConfigDir;
QString TmpDir;
QString ImagesDir;
QString SkinsDir;
const QString CurrentUser = QStringLiteral("system");
QStringList SchemaDefs;

void SetAppDir(const QString& dir)
{
    QString d = QDir::fromNativeSeparators(dir);
    while (d.size() > 1 && d.endsWith(QLatin1String("//")))
        d.chop(1);
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    AppDir = d;
    DbFileName = AppDir + QStringLiteral("Tovenmark.db");
    DbPassword.clear();
    ConfigDir = AppDir + QStringLiteral("config/");
    TmpDir = AppDir + QStringLiteral("Tmp/");
    ImagesDir = AppDir + QStringLiteral("images/");
    SkinsDir = AppDir + QStringLiteral("skins/");
}

void CreateAppFolders()
{
    for (const QString& d : {ConfigDir, TmpDir, ImagesDir}) {
        QDir dir(d);
        if (!dir.exists())
            QDir().mkdir(d); // one level: the program folder itself exists
    }
}
