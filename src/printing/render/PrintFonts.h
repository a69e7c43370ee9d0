#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// Maps the Windows font names templates carry (宋体, 黑体, 楷体_GB2312,
// SimSun, …) to the CJK fonts installed here, so Chinese text never prints
// as boxes. Safe to call more than once; the program calls it at start-up.
void InstallPrintFontSubstitutions();

// A font of a template element for a device: `height` in template pixels
// as stored (negative: character height, positive: cell height), scaled by
// `scale` device pixels per template pixel; style bits 1 bold, 2 italic,
// 4 underline, 8 strike-out. With a device, the font is bound to the
// device's resolution, so measuring it there finds its resolved engines.
QFont PrintFont(const QString& name, int height, int style, double scale,
                const QPaintDevice* device = nullptr);
