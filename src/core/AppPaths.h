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
