#include "printing/template/TemplateStorePictures.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "printing/template/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    if (QFileInfo(a).size() != QFileInfo(b).size() || !fa.open(QIODevice::ReadOnly) ||
        !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

// The chosen name, or "name-2.ext", "name-3.ext", ... : the first that is
// free or already holds the same picture.
QString nameFor(const QString& source, const QString& folder) {
    QString chosen = QFileInfo(source).fileName().trimmed();
    // Stored names have no folder parts: a name that reads as a path would
    // be taken for an older full path when loaded.
    for (const QChar c : {u'/', u'\\', u':'})
        chosen.replace(c, u'_');
    const QFileInfo info(chosen);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = chosen.chopped(suffix.size());
    QString name = chosen;
    for (int n = 2; QFileInfo::exists(folder + name) && !sameContent(source, folder + name); ++n)
        name = base + u'-' + QString::number(n) + suffix;
    return name;
}

} // namespace

QString TemplateStorePictures::path(const QString& stored) {
    const QString name = stored.trimmed();
    return TemplateStore::isPlainFileName(name) ? ImagesDir + name : name;
}

QString TemplateStorePictures::adopt(const QString& path) {
    const QFileInfo info(path);
    QDir().mkpath(ImagesDir);
    const QString folder = QDir(ImagesDir).canonicalPath() + u'/';
    if (info.canonicalPath() + u'/' == folder && TemplateStore::isPlainFileName(info.fileName()))
        return info.fileName();
    const QString name = nameFor(path, folder);
    if (!QFileInfo::exists(folder + name) && !QFile::copy(path, folder + name))
        throw AppError(QStringLiteral("无法把图片“%1”复制到图片文件夹“%2”！")
                           .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    return name;
}
