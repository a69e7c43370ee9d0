#pragma once

#include "printing/print/PrinterCalibration.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

// "打印机校准": the X and Y correction of a printer's paper feed in 0.1 mm,
// for the printer or for one template on it, beside the printer settings
// of the designer. It prints the calibration page the two numbers are read
// from, and stores them in config/.
class PrinterCalibrationDialog : public QDialog {
public:
    // `printer` is the template's printer (the first installed one when
    // blank or unknown); `templateCode` the template being designed.
    PrinterCalibrationDialog(const QStringList& printers, const QString& printer,
                             const QString& templateCode, QWidget* parent = nullptr);

    // Opens the window over `parent` for the installed printers; tells the
    // user when there is none.
    static void open(QWidget* parent, const QString& printer, const QString& templateCode);

    // The correction as the boxes stand.
    PrintOffset offset() const;
    // Stores it for the printer, or for the template when "只用于本模板" is
    // ticked (the printer's then stays as it was); false when the file
    // could not be written (the user has been told).
    bool save();

    QComboBox* comBoxPrinters;
    QDoubleSpinBox* edX;
    QDoubleSpinBox* edY;
    QCheckBox* chkThisTemplate;
    QPushButton* btnPrintPage;

private:
    // Shows what is stored for the chosen printer (and template).
    void showStored();

    QString m_code;
};
