/*
 * Works out, once at start-up, where a run keeps its data and where it finds the files shipped
 * with it, and fills the process-wide folder globals every other module reads. ChooseAppFolders
 * decides the folders from the executable's folder, an optional --app-dir value and a writability
 * check. UseAppFolders then applies them through SetAppDir and SetSharedDir. When the user's own
 * data folder is chosen, it also makes that folder, its subfolders and an empty database file, and
 * copies the shipped pictures it lacks.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString AppDir;
QString DbFileName;
QString DbPassword;
QString ConfigDir;
QString TmpDir;
QString ImagesDir;
QString SkinsDir;
QString SharedDir;
const QString CurrentUser = QStringLiteral("system");
QStringList SchemaDefs;

namespace {

// Collapses any run of trailing slashes to exactly one and adds one when missing: "/opt/x//" and
// "/opt/x" both become "/opt/x/". The size guard keeps a bare "/" intact.
QString WithOneSlash(const QString& dir) {
    QString d = QDir::fromNativeSeparators(dir);
    while (d.size() > 1 && d.endsWith(QLatin1String("//")))
        d.chop(1);
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

void SetSharedDir(const QString& dir) {
    SharedDir = WithOneSlash(dir);
    SkinsDir = SharedDir + QStringLiteral("skins/");
}

// A program folder qualifies only when the folder itself is writable and its database is either
// absent or writable, so a read-only database pushes the run to the user's folder.
bool IsWritableProgramFolder(const QString& dir) {
    const QFileInfo db(QDir(dir).filePath(QStringLiteral("Tovenmark.db")));
    return QFileInfo(dir).isWritable() && (!db.exists() || db.isWritable());
}

// Customer addresses live in there: the folder is the user's alone, as the
// XDG folders themselves are.
bool MakePrivateFolder(const QString& dir) {
    // The parent path is made first with mkpath, and only the last level gets owner-only
    // permissions.
    const QString path = QDir::cleanPath(dir);
    if (QFileInfo(path).isDir())
        return true;
    const QFileInfo info(path);
    return QDir().mkpath(info.absolutePath()) &&
           QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The example template draws over the sample form; a user's own pictures of
// the same name are kept.
void CopyMissingPictures(const QString& from, const QString& to) {
    const QDir shipped(from);
    for (const QString& name : shipped.entryList(QDir::Files)) {
        if (!QFileInfo::exists(to + name))
            QFile::copy(shipped.filePath(name), to + name);
    }
}

} // namespace

void SetAppDir(const QString& dir) {
    AppDir = WithOneSlash(dir);
    DbFileName = AppDir + QStringLiteral("Tovenmark.db");
    DbPassword.clear();
    ConfigDir = AppDir + QStringLiteral("config/");
    TmpDir = AppDir + QStringLiteral("Tmp/");
    ImagesDir = AppDir + QStringLiteral("images/");
    // Resets SharedDir to the data folder; UseAppFolders overrides it afterwards, so that call
    // order matters.
    SetSharedDir(AppDir);
}

void CreateAppFolders() {
    for (const QString& d : {ConfigDir, TmpDir, ImagesDir}) {
        QDir dir(d);
        if (!dir.exists())
            QDir().mkdir(d); // one level: the program folder itself exists
    }
}

QString SharedDirOf(const QString& exeDir) {
    // An installed layout is recognised only by an existing ../share/tovenmark folder; otherwise
    // the shipped files sit beside the executable.
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/tovenmark"));
    return QFileInfo(installed).isDir() ? installed : QDir::cleanPath(exeDir);
}

QString UserDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tovenmark");
}

QString TakeAppDirOption(QStringList& args) {
    const qsizetype i = args.indexOf(QLatin1String(AppDirOption));
    if (i < 0)
        return {};
    const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
    // Removes the option and its value together, or just the option when it is the last argument.
    args.remove(i, i + 1 < args.size() ? 2 : 1);
    return value.isEmpty() ? value : QDir(value).absolutePath();
}

AppFolders ChooseAppFolders(const QString& exeDir, const QString& appDirOption,
                            bool (*isWritable)(const QString& dir)) {
    AppFolders f;
    f.sharedDir = SharedDirOf(exeDir);
    if (!appDirOption.isEmpty()) {
        f.dataDir = appDirOption;
        return f;
    }
    // Equality means no installed share folder was found, so the executable's folder is a whole
    // program folder.
    const bool programFolder = f.sharedDir == QDir::cleanPath(exeDir);
    if (programFolder && (isWritable ? isWritable : IsWritableProgramFolder)(f.sharedDir)) {
        f.dataDir = f.sharedDir;
        return f;
    }
    f.dataDir = UserDataDir();
    f.userDataDir = true;
    return f;
}

bool UseAppFolders(const AppFolders& folders, QString* problem) {
    // SetAppDir must run before SetSharedDir, because it resets SharedDir to the data folder.
    SetAppDir(folders.dataDir);
    SetSharedDir(folders.sharedDir);
    if (!folders.userDataDir)
        return true;
    const auto fail = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return false;
    };
    if (!MakePrivateFolder(AppDir))
        return fail(QStringLiteral("无法建立数据文件夹：") +
                    QDir::toNativeSeparators(QDir::cleanPath(AppDir)));
    CreateAppFolders();
    QFile db(DbFileName);
    // Only an empty file is created here; an existing database is never opened for writing or
    // truncated.
    if (!db.exists() && !db.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法建立数据库文件：") + QDir::toNativeSeparators(DbFileName));
    db.close();
    CopyMissingPictures(SharedDir + QStringLiteral("images/"), ImagesDir);
    return true;
}
