/*
 * Helpers for swapping a file in as a whole. ResolvedFile follows a link to the real file, and
 * ScratchFileBeside picks an unused name in that file's folder. ReplaceKeepingAttributes gives the
 * new file the old one's mode and group and renames it over the target. RemoveScratchFilesBeside
 * clears "~SM" leftovers.
 */
#include "core/backup/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

QString ResolvedFile(const QString& path) {
    const QFileInfo fi(path);
    // Only links are resolved; a dangling link has an empty canonical path and falls back to the
    // link's own absolute path.
    if (fi.isSymLink()) {
        const QString target = fi.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return fi.absoluteFilePath();
}

QString ScratchFileBeside(const QString& file) {
    QTemporaryFile temp(QFileInfo(file).absolutePath() + QStringLiteral("/~SMXXXXXX.tmp"));
    if (!temp.open())
        return {};
    return temp.fileName(); // removed again here: only the unique name is wanted
}

bool ReplaceKeepingAttributes(const QString& replacement, const QString& target) {
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray to = QFile::encodeName(target);
#ifdef Q_OS_UNIX
    struct stat old {};
    // The mask keeps the permission bits together with the setuid, setgid and sticky bits, and
    // drops the file-type bits; a uid of -1 leaves the owner unchanged.
    if (::stat(to.constData(), &old) == 0) {
        // The group first: changing it may clear set-group bits of the mode.
        if (::chown(from.constData(), uid_t(-1), old.st_gid) != 0) {
            // Not a member of that group: the file keeps ours.
        }
        ::chmod(from.constData(), old.st_mode & 07777);
    }
#else
    // Elsewhere only Qt's permission flags are carried over.
    if (QFileInfo::exists(target))
        QFile::setPermissions(replacement, QFile::permissions(target));
#endif
    // The error_code overload reports a failure instead of throwing, and the rename replaces an
    // existing target.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), ec);
    return !ec;
}

void RemoveScratchFilesBeside(const QString& file) {
    const QDir dir = QFileInfo(file).absoluteDir();
    // The trailing "*" also matches a SQLite side file such as "~SM1a2b3c.tmp-journal".
    for (const QString& name :
         dir.entryList({QStringLiteral("~SM*.tmp*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}
