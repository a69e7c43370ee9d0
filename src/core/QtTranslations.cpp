#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>

namespace {

// Texts of Qt's file dialogs that Qt's own Chinese translation leaves in
// English (the type column of the file list).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{
            {"Folder", QStringLiteral("文件夹")},     {"File", QStringLiteral("文件")},
            {"%1 File", QStringLiteral("%1 文件")},   {"Drive", QStringLiteral("驱动器")},
            {"Shortcut", QStringLiteral("快捷方式")}, {"Alias", QStringLiteral("替身")},
        };
        return texts.value(QByteArray(source));
    }
};

} // namespace

std::unique_ptr<QTranslator> InstallQtTranslations() {
    // Qt's own widgets (date editors, calendars) follow the default locale,
    // not the translation: the program speaks Chinese whatever the system is
    // set to.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    // Owned by the translation above, and removed from the application with it.
    QCoreApplication::installTranslator(new MissingQtTexts(translator.get()));
    return translator;
}
