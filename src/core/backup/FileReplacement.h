#pragma once

#include <QString>

// Replacing the database file as a whole (compaction, restore) without
// turning a link into a local file or a shared group file into a private one.

// The file a path stands for: a symbolic link's final target, else the path.
QString ResolvedFile(const QString& path);

// A name "~SM" + random + ".tmp" beside `file`, on the same file system so
// that the replacement is one rename. The start-up clean-up removes such
// files left behind by a killed process.
QString ScratchFileBeside(const QString& file);

// Gives `replacement` the permissions and group of `target` (when it
// exists) and renames it over `target`. False, leaving `target` as it was,
// when the rename fails.
bool ReplaceKeepingAttributes(const QString& replacement, const QString& target);

// Removes the "~SM*.tmp" files in the folder of `file`, with the journal
// SQLite keeps beside one while writing it. Only for a process that holds
// the database's instance lock: nobody else writes them then.
void RemoveScratchFilesBeside(const QString& file);
