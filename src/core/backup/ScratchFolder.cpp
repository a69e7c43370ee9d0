#include "core/backup/ScratchFolder.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

QString withSlash(const QString& folder) {
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

std::unique_ptr<QLockFile> ownerLock(const QString& folderWithoutSlash) {
    auto lock = std::make_unique<QLockFile>(folderWithoutSlash + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale; a long restore keeps it.
    lock->setStaleLockTime(0);
    return lock;
}

// A process killed between creating its lock file and writing its id into
// it leaves a lock that names nobody. A live owner writes its id at once, so
// one still unreadable a moment later belongs to nobody.
bool unreadableForLong(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false;
    QThread::msleep(200);
    return QFileInfo::exists(lock.fileName()) && !lock.getLockInfo(&pid, &host, &app);
}

const char* const SavedFileNote = "saved-file.txt";

// QSaveFile writes beside the final name, under that name followed by a dot
// and six random letters or digits.
void removeHalfSaved(const QString& folder) {
    QFile note(withSlash(folder) + QLatin1String(SavedFileNote));
    if (!note.open(QIODevice::ReadOnly))
        return;
    const QFileInfo target(QString::fromUtf8(note.readAll()));
    const QString prefix = target.fileName() + QLatin1Char('.');
    for (const QFileInfo& fi :
         QDir(target.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = fi.fileName();
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            QFile::remove(fi.absoluteFilePath());
    }
}

void deleteQuietly(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return;
    try {
        DeleteDirTree(folder);
    } catch (const AppError&) {
        // A file still open elsewhere: the next start tries again.
    }
}

} // namespace

ScratchFolder::ScratchFolder(const QString& baseFolder) {
    const QString base = withSlash(baseFolder);
    if (!QFileInfo(base).isDir())
        throw AppError(QStringLiteral("文件夹“%1”不存在！").arg(baseFolder));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = QStringLiteral("T%1").arg(
            QRandomGenerator::global()->bounded(10000000), 7, 10, QLatin1Char('0'));
        auto lock = ownerLock(base + name);
        if (!lock->tryLock(0)) {
            if (lock->error() != QLockFile::LockFailedError)
                break; // the folder cannot be written
            continue;
        }
        if (QDir(base).mkdir(name)) {
            m_path = base + name + QLatin1Char('/');
            m_lock = std::move(lock);
            return;
        }
        // An orphan of that name waits for the next start's clean-up.
    }
    throw AppError(QStringLiteral("无法在“%1”中建立文件夹！").arg(baseFolder));
}

void ScratchFolder::noteSavedFile(const QString& finalName) const {
    QFile note(m_path + QLatin1String(SavedFileNote));
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        note.write(QFileInfo(finalName).absoluteFilePath().toUtf8()) < 0)
        throw AppError(QStringLiteral("无法写入文件：") + note.fileName());
}

ScratchFolder::~ScratchFolder() {
    deleteQuietly(m_path);
    m_lock.reset();
}

void ScratchFolder::RemoveOrphans(const QString& baseFolder) {
    static const QRegularExpression scratchName(QStringLiteral("^T\\d{7}(\\.lock)?$"));
    const QString base = withSlash(baseFolder);
    QStringList folders;
    for (const QFileInfo& fi :
         QDir(base).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!scratchName.match(fi.fileName()).hasMatch())
            continue;
        const QString folder = base + fi.fileName().left(8);
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString& folder : folders) {
        auto lock = ownerLock(folder);
        if (!lock->tryLock(0) &&
            !(unreadableForLong(*lock) && lock->removeStaleLockFile() && lock->tryLock(0)))
            continue; // its owner is alive
        removeHalfSaved(folder);
        deleteQuietly(folder);
    }
}
