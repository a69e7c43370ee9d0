/*
 * Keeps print-position corrections per printer in an INI file. Each printer name, escaped, is a
 * section with the keys X and Y, or X@CODE and Y@CODE for one template's own correction. stored
 * reads the file afresh on each call. offsetFor asks for the template's entry first, then the
 * printer's, then falls back to zero. store writes both keys and clears them by writing blanks,
 * which stored reads as nothing. parseMm turns user text in millimetres into tenths for store.
 */
#include "printing/print/PrinterCalibration.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"

#include <QDir>
#include <QStringList>
#include <cmath>

namespace {

// A printer's name is its section; the few characters that would end a
// section or a line are written as %XX, so no name breaks the file.
QString section(const QString& printer) {
    // Example: "HP[1]" becomes "HP%5B1%5D". "%" itself becomes "%25", so an escaped name never
    // matches a different raw name.
    QString s;
    for (const QChar c : printer) {
        if (c == u'%' || c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            s += QStringLiteral("%%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            s += c;
    }
    return s;
}

QString key(const char* axis, const QString& templateCode) {
    const QString base = QString::fromLatin1(axis);
    // The template code is upper-cased, so "ab1" and "AB1" share "X@AB1". A blank code gives the
    // bare "X" of the printer's own entry.
    return templateCode.isEmpty() ? base : base + u'@' + templateCode.toUpper();
}

std::optional<int> number(const QString& text) {
    bool ok = false;
    // Trimmed text that is blank or not an integer gives nullopt, so a blank value left by store
    // counts as absent.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString PrinterCalibration::fileName() {
    return ConfigDir + QStringLiteral("PrinterCalibration.ini");
}

std::optional<PrintOffset> PrinterCalibration::stored(const QString& printer,
                                                      const QString& templateCode) {
    // A blank printer name has no section, so the file is not read.
    if (printer.trimmed().isEmpty())
        return std::nullopt;
    IniFile ini(fileName());
    ini.load();
    const QString name = section(printer.trimmed());
    const std::optional<int> x = number(ini.value(name, key("X", templateCode)));
    const std::optional<int> y = number(ini.value(name, key("Y", templateCode)));
    // Only both axes missing means nothing is stored. One missing axis reads as 0, e.g. X=15 alone
    // gives {15, 0}.
    if (!x && !y)
        return std::nullopt;
    return PrintOffset{x.value_or(0), y.value_or(0)};
}

PrintOffset PrinterCalibration::offsetFor(const QString& printer, const QString& templateCode) {
    // A template entry with either axis set wins outright over the printer's entry. A blank code
    // goes straight to the printer's entry.
    if (!templateCode.isEmpty())
        if (const std::optional<PrintOffset> own = stored(printer, templateCode))
            return *own;
    return stored(printer).value_or(PrintOffset{});
}

bool PrinterCalibration::store(const QString& printer, const QString& templateCode,
                               const std::optional<PrintOffset>& offset) {
    // The config directory may not exist yet on first use; the save needs it.
    QDir().mkpath(ConfigDir);
    IniFile ini(fileName());
    ini.load();
    const QString name = section(printer.trimmed());
    // With nullopt both keys are written blank rather than a number.
    ini.setValue(name, key("X", templateCode), offset ? QString::number(offset->x01mm) : QString());
    ini.setValue(name, key("Y", templateCode), offset ? QString::number(offset->y01mm) : QString());
    return ini.save();
}

std::optional<PrintOffset> PrinterCalibration::parseMm(const QString& text) {
    // "2,-1.5" splits into two parts. "2" or "1,2,3" are rejected.
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    int tenths[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const double mm = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(mm) || std::abs(mm) > MaxMm)
            return std::nullopt;
        // lround rounds half away from zero: -1.5 mm gives -15 and 0.25 mm gives 3. MaxMm keeps
        // results within ±1000 tenths.
        tenths[i] = int(std::lround(mm * 10));
    }
    return PrintOffset{tenths[0], tenths[1]};
}
