/*
 * Sets the program's standard CJK font on its dialogs and windows and centres each dialog the
 * first time it is shown. It centres on the parent window when there is one, and on a screen
 * otherwise.
 */
#include "widgets/TfrmBase.h"

#include "printing/render/PrintFonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace {
// These are appended after each preferred face, so a system that lacks the Windows faces still
// gets a font that can draw Chinese.
const QStringList& CjkFallbacks() {
    static const QStringList list{
        QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
    return list;
}
} // namespace

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {
    ApplyBaseLook(this);
}

QFont TfrmBase::BaseFont(int pixelSize) {
    QFont f;
    f.setFamilies(QStringList{QStringLiteral("宋体"), QStringLiteral("SimSun")} + CjkFallbacks());
    f.setPixelSize(pixelSize);
    return f;
}

QFont TfrmBase::KaiFont(int pixelSize) {
    QFont f;
    f.setFamilies(QStringList{QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
                              QStringLiteral("AR PL UKai CN")} +
                  CjkFallbacks());
    f.setPixelSize(pixelSize);
    return f;
}

void TfrmBase::ApplyBaseLook(QWidget* w) {
    w->setFont(BaseFont(12));
}

// Windows and printed templates name the same faces; one table of
// substitutes serves both, so the screen and the paper agree.
void TfrmBase::InstallFontSubstitutions() {
    InstallPrintFontSubstitutions();
}

void TfrmBase::Centre(QWidget* w) {
    QRect area;
    if (QWidget* p = w->parentWidget(); p && w->isWindow())
        area = p->window()->frameGeometry();
    else if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // With no screen and no parent the area is empty, and the window stays where it is.
    if (area.isEmpty())
        return;
    QRect r = w->frameGeometry();
    r.moveCenter(area.center());
    w->move(r.topLeft());
}

void TfrmBase::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, for example on restore. Only the first show
    // the program asks for centres the window, so a window the user has moved stays where it was
    // put.
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        Centre(this);
    }
    QDialog::showEvent(event);
}
