#pragma once

#include <QDialog>
#include <QFont>

// Base of the program's dialogs: the program's standard font, and centred
// on the screen (or on the parent window) when first shown.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);

    // 宋体 in the given pixel size; on systems without it the installed CJK
    // fonts stand in (see InstallFontSubstitutions).
    static QFont BaseFont(int pixelSize = 12);
    // 楷体_GB2312, with the same fallbacks.
    static QFont KaiFont(int pixelSize);
    // Gives `w` the base look: used by every window class, also the MDI
    // children, which cannot be dialogs.
    static void ApplyBaseLook(QWidget* w);
    // Maps the Windows font names the windows ask for to installed fonts.
    static void InstallFontSubstitutions();
    // Centres `w` on its parent window, or on the screen without one.
    static void Centre(QWidget* w);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};
