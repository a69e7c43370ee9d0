#pragma once

#include <QTranslator>
#include <memory>

// Installs Qt's own Chinese texts (standard buttons, file dialogs, context
// menus) and makes Chinese the default locale (dates and names in Qt's
// own widgets) whatever the system's language: the program speaks Chinese.
// The translations stay installed while the returned object lives; it is
// null when Qt's translations are not installed on this machine.
std::unique_ptr<QTranslator> InstallQtTranslations();
