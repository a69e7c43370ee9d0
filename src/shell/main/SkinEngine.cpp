/*
 * Holds one style sheet and applies it to the whole application only while active. Loading a file
 * while active applies it at once, and Clear switches the sheet off before forgetting it.
 */
#include "shell/main/SkinEngine.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

bool SkinEngine::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_sheet = QString::fromUtf8(f.readAll());
    m_file = fileName;
    if (m_active)
        qApp->setStyleSheet(m_sheet);
    return true;
}

void SkinEngine::Clear() {
    SetActive(false);
    m_file.clear();
    m_sheet.clear();
}

void SkinEngine::SetActive(bool on) {
    m_active = on;
    qApp->setStyleSheet(on ? m_sheet : QString());
}

void SkinEngine::TagAsUnskinned(QWidget* w, const QString& ownSheet) {
    w->setProperty("tag", 99);
    w->setStyleSheet(ownSheet);
}
