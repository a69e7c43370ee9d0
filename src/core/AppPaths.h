#pragma once

#include <QString>
#include <QStringList>

// Process-wide values fixed once at start-up and read everywhere.
// Folders always end with a '/' so that names can be appended directly.
extern QString AppDir;
extern QString DbFileName;
extern QString DbPassword;
extern QString ConfigDir;
extern QString TmpDir;
extern QString ImagesDir;
extern QString SkinsDir;
// The files shipped with the program (skins/, images/): the program folder
// itself, or share/tovenmark beside an installed executable's folder.
extern QString SharedDir;
extern const QString CurrentUser;
// Table definitions "name=definition", filled by the schema upgrade.
extern QStringList SchemaDefs;

// The process date and time formats every text<->date conversion relies on.
namespace DateFormats {
inline constexpr char DateSeparator = '-';
inline constexpr char TimeSeparator = ':';
inline const char* const ShortDate = "yyyy-M-d";
inline const char* const LongDate = "yyyy年M月d日";
inline const char* const LongTime = "h:mm:ss";
inline const char* const ShortTime = "h:mm";
} // namespace DateFormats

// Sets AppDir and the names derived from it. `dir` may or may not end with a
// separator; exactly one is kept.
void SetAppDir(const QString& dir);
// Creates the config, Tmp, images and skins folders one level deep when missing.
void CreateAppFolders();

// Where one run keeps its data and finds the files shipped with it.
struct AppFolders {
    QString dataDir;   // the database, SysPar.ini, config/, Tmp/, images/
    QString sharedDir; // skins/ and the pictures shipped in images/
    // The user's own data folder, made on the first start when missing.
    bool userDataDir = false;
};

// The shipped files of an executable in `exeDir`: ../share/tovenmark when
// the program is installed, else the program folder itself.
QString SharedDirOf(const QString& exeDir);

// The data folder of a user: $XDG_DATA_HOME/Tovenmark, or
// ~/.local/share/Tovenmark.
QString UserDataDir();

// The option both programs take to name the data folder: "--app-dir DIR".
inline const char* const AppDirOption = "--app-dir";
// Takes "--app-dir DIR" out of the arguments and returns DIR made absolute
// (against the working folder); empty when the option is absent or has no
// value.
QString TakeAppDirOption(QStringList& args);

// Chooses the folders of a run of the executable in `exeDir`:
// `appDirOption` (--app-dir) when given; the program folder when it is a
// whole program folder that `isWritable` (a copy of the build's program
// folder, wherever it lies); else, installed or read-only, the user's data
// folder. `isWritable` is the check a test replaces: as root every folder
// passes the ordinary one.
AppFolders ChooseAppFolders(const QString& exeDir, const QString& appDirOption = {},
                            bool (*isWritable)(const QString& dir) = nullptr);

// Sets AppDir (through SetAppDir) and SharedDir. The user's data folder is
// made when missing, with an empty database, which the first connection
// brings to the schema and the example template, and with the pictures
// shipped in images/ that it lacks. False, with the reason in `problem`,
// when the folder or its database cannot be made.
bool UseAppFolders(const AppFolders& folders, QString* problem = nullptr);
