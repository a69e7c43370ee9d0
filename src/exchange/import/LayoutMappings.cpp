#include "exchange/import/LayoutMappings.h"

#include "core/IniFile.h"
#include "core/Settings.h"
#include "exchange/import/ImportProposal.h"

#include <QCryptographicHash>

namespace {
const QString TitlesKey = QStringLiteral("titles");

// A section per layout, named by a digest of its titles as compared, so
// "重量(kg)" and "重量（kg）" are one layout and any title text fits.
QString sectionOf(const QStringList& titles) {
    QStringList normal;
    for (const QString& t : titles)
        normal << ImportProposal::normalTitle(t);
    const QByteArray digest =
        QCryptographicHash::hash(normal.join(u'\t').toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("layout-") + QString::fromLatin1(digest.toHex().left(16));
}
} // namespace

QString LayoutMappings::fileName() {
    return FormIniFileName(QStringLiteral("TfrmImp_Layouts"));
}

std::optional<ImportMapping> LayoutMappings::load(const QStringList& titles) {
    IniFile ini(fileName());
    ini.load();
    const QString section = sectionOf(titles);
    if (ini.value(section, TitlesKey).isEmpty())
        return std::nullopt;
    ImportMapping mapping;
    for (const QString& item : ImportMapping::items())
        mapping.setValue(item, ini.value(section, item));
    return mapping;
}

void LayoutMappings::save(const QStringList& titles, const ImportMapping& mapping) {
    // The titles themselves are for a person reading the file.
    QStringList shown = titles;
    shown.replaceInStrings(QStringLiteral("\n"), QStringLiteral(" "));
    QStringList keys{TitlesKey};
    QStringList values{shown.join(QStringLiteral(" | "))};
    for (const QString& item : ImportMapping::items()) {
        keys << item;
        values << mapping.value(item);
    }
    WriteIniStrings(fileName(), sectionOf(titles), keys, values);
}
