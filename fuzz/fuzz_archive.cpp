// libFuzzer harness for the ".tvb" archive reader: any file must end in a
// restore or in one of its errors, never in a crash, a hang, unbounded
// memory or a file written outside the destination folder.
#include "core/backup/TBackupFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every path below `root`, except the input file itself.
QStringList everythingIn(const QString& root, const QString& input) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != input)
            found << path;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.tvb"));
    const QString dest = work.filePath(QStringLiteral("dest/"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TBackupFile reader;
    reader.setReportErrors(false);
    // Further volumes are looked for beside the input and are missing.
    reader.setVolumeQuestion([](const QString&) { return true; });
    const bool ok = reader.restore(input, dest);

    for (const QString& path : everythingIn(work.path(), input)) {
        if (!path.startsWith(dest) && path != dest.chopped(1))
            abort(); // written outside the destination folder
    }
    for (const QString& path : reader.restoredFiles()) {
        if (!QFile::exists(path))
            abort(); // reported as restored but not there
    }
    if (!ok && !reader.restoredFiles().isEmpty() && reader.lastError() == TBackupFile::Error::None)
        abort(); // failed without saying why
    QDir(dest).removeRecursively();
    return 0;
}
