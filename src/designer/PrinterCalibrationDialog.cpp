/*
 * Builds the calibration dialog: a printer list, X and Y offset boxes in millimetres, and a tick
 * for a template-only offset. Its buttons print the calibration page, save, or cancel. Changing
 * the printer reloads the boxes from what PrinterCalibration holds. Saving turns the boxes into
 * tenths of a millimetre and stores them for the printer or for the template. open checks that
 * printers are installed before showing the dialog modally.
 */
#include "designer/PrinterCalibrationDialog.h"

#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "printing/print/CalibrationPage.h"
#include "printing/print/TemplateJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// One decimal and 0.1 steps match the 0.1 mm unit that is stored. The range is symmetric so that
// left and up can be entered as negative values.
QDoubleSpinBox* millimetreBox(QWidget* parent, const char* name) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(-PrinterCalibration::MaxMm, PrinterCalibration::MaxMm);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

int tenths(const QDoubleSpinBox* box) {
    // Converts millimetres to tenths, rounded to the nearest: 1.2 mm gives 12 and -0.5 mm gives
    // -5.
    return int(std::lround(box->value() * 10));
}

} // namespace

PrinterCalibrationDialog::PrinterCalibrationDialog(const QStringList& printers,
                                                   const QString& printer,
                                                   const QString& templateCode, QWidget* parent)
    : QDialog(parent), m_code(templateCode) {
    setObjectName(QStringLiteral("PrinterCalibrationDialog"));
    setWindowTitle(QStringLiteral("打印机校准"));
    auto* column = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral("每台打印机进纸略有偏差。先用普通纸打印校准页，叠在快递单上对着光看，"
                       "读出快递单上应打印的位置在十字右方和下方各多少毫米（左、上为负数），"
                       "填入下面。偏移只用于打印到这台打印机，不用于PDF文件和预览。"),
        this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* form = new QFormLayout();
    comBoxPrinters = new QComboBox(this);
    comBoxPrinters->setObjectName(QStringLiteral("comBoxPrinters"));
    comBoxPrinters->addItems(printers);
    // indexOf gives -1 for a blank or unknown printer, and that becomes index 0, the first
    // installed printer.
    comBoxPrinters->setCurrentIndex(std::max(0, int(printers.indexOf(printer))));
    form->addRow(QStringLiteral("打印机(&P)"), comBoxPrinters);
    edX = millimetreBox(this, "edX");
    form->addRow(QStringLiteral("向右偏移 X(&X)"), edX);
    edY = millimetreBox(this, "edY");
    form->addRow(QStringLiteral("向下偏移 Y(&Y)"), edY);
    chkThisTemplate = new QCheckBox(QStringLiteral("只用于本模板(&T)"), this);
    chkThisTemplate->setObjectName(QStringLiteral("chkThisTemplate"));
    // Without a template code, neither the template-only tick nor the calibration page is
    // available.
    chkThisTemplate->setEnabled(!m_code.isEmpty());
    form->addRow(QString(), chkThisTemplate);
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    btnPrintPage =
        buttons->addButton(QStringLiteral("打印校准页(&C)"), QDialogButtonBox::ActionRole);
    btnPrintPage->setObjectName(QStringLiteral("btnPrintPage"));
    btnPrintPage->setEnabled(!m_code.isEmpty());
    buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);

    // This is connected after the list is filled, so filling triggers nothing. The showStored call
    // at the end loads the initially chosen printer instead.
    connect(comBoxPrinters, &QComboBox::currentIndexChanged, this, [this] { showStored(); });
    connect(btnPrintPage, &QPushButton::clicked, this, [this] {
        // The page goes to the printer chosen in the list now, together with the template's code.
        RunGuarded([this] { CalibrationPage::print(comBoxPrinters->currentText(), m_code); });
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog stays open when saving fails; save has already told the user.
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showStored();
}

void PrinterCalibrationDialog::open(QWidget* parent, const QString& printer,
                                    const QString& templateCode) {
    // installedPrinters returns a callable, and it is called here to get the list.
    const QStringList printers = TemplateJob::installedPrinters()();
    if (printers.isEmpty()) {
        Prompter::current().message(Prompter::Icon::Information, QStringLiteral("系统提示"),
                                    QStringLiteral("操作系统没有安装打印机，您必须先安装打印机。"));
        return;
    }
    // The dialog runs modally, and its result is whatever save stored; nothing is returned to the
    // caller.
    PrinterCalibrationDialog dialog(printers, printer, templateCode, parent);
    dialog.exec();
}

void PrinterCalibrationDialog::showStored() {
    const QString printer = comBoxPrinters->currentText();
    // A template's own offset takes precedence over the printer's. Without a template code, only
    // the printer's offset is looked up.
    const std::optional<PrintOffset> own =
        m_code.isEmpty() ? std::nullopt : PrinterCalibration::stored(printer, m_code);
    const PrintOffset shown = own ? *own : PrinterCalibration::offsetFor(printer);
    // The tick shows whether the template has its own offset, so saving without changes keeps the
    // offset stored in the same place.
    chkThisTemplate->setChecked(own.has_value());
    // Stored tenths go back to millimetres: 12 shows as 1.2.
    edX->setValue(shown.x01mm / 10.0);
    edY->setValue(shown.y01mm / 10.0);
}

PrintOffset PrinterCalibrationDialog::offset() const {
    return PrintOffset{tenths(edX), tenths(edY)};
}

bool PrinterCalibrationDialog::save() {
    const QString printer = comBoxPrinters->currentText();
    // An empty printer name, as with an empty list, stores nothing and shows no message.
    if (printer.isEmpty())
        return false;
    const bool own = chkThisTemplate->isChecked() && !m_code.isEmpty();
    // Without the tick the template follows the printer again.
    const bool stored =
        own ? PrinterCalibration::store(printer, m_code, offset())
            : PrinterCalibration::store(printer, QString(), offset()) &&
                  (m_code.isEmpty() || PrinterCalibration::store(printer, m_code, std::nullopt));
    if (!stored)
        Prompter::current().message(Prompter::Icon::Error, QStringLiteral("系统提示"),
                                    QStringLiteral("无法保存打印机校准：") +
                                        PrinterCalibration::fileName());
    return stored;
}
