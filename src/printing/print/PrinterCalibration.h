#pragma once

#include <QPointF>
#include <QString>
#include <optional>

// How far a printer's paper feed moves a template, and the correction that
// puts it back: X to the right and Y down, in 0.1 mm.
struct PrintOffset {
    int x01mm = 0;
    int y01mm = 0;

    QPointF mm() const { return QPointF(x01mm / 10.0, y01mm / 10.0); }
    bool isNull() const { return x01mm == 0 && y01mm == 0; }
    bool operator==(const PrintOffset&) const = default;
};

// Per-printer calibration ("打印机校准"), kept in config/PrinterCalibration.ini:
// every printer feeds paper a little differently, so the correction belongs
// to the printer, not to the template that another printer prints right.
// A template may carry its own correction on one printer.
class PrinterCalibration {
public:
    static QString fileName();

    // The correction a job on `printer` with the template `templateCode`
    // takes: the template's own on that printer when set, else the
    // printer's, else none.
    static PrintOffset offsetFor(const QString& printer, const QString& templateCode = {});
    // What is stored for the printer alone (blank `templateCode`) or for
    // the template on it; nullopt when nothing is.
    static std::optional<PrintOffset> stored(const QString& printer,
                                             const QString& templateCode = {});
    // Stores the correction, or with nullopt forgets it (the template then
    // follows the printer's). False when the file cannot be written.
    static bool store(const QString& printer, const QString& templateCode,
                      const std::optional<PrintOffset>& offset);

    // "X,Y" in millimetres ("2,-1.5"), to 0.1 mm; nullopt when the text is
    // not two such numbers or one lies beyond ±MaxMm.
    static std::optional<PrintOffset> parseMm(const QString& text);
    static constexpr int MaxMm = 100;
};
