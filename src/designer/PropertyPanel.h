#pragma once

#include "printing/template/Template.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class DesignController;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TZtBtnEdit;

// The docked property panel beside the canvas: the selected elements'
// position and size in millimetres and the properties of their kind. A
// multiple selection shows the values its elements share (a blank or "多值"
// where they differ) and an edit sets it on all of them, as one undo step.
class PropertyPanel : public QWidget {
public:
    PropertyPanel(DesignController& controller, QWidget* parent = nullptr);

    // The data items the pickers offer, joined by ";".
    void setItems(const QString& mainItems, const QString& detailItems);
    // Shows the selection as it now stands; called after every change.
    void refresh();

    // The colour dialog; replaceable so that tests can answer it.
    std::function<std::optional<QColor>(const QColor&)> colorChooser;

    QLabel* caption;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edWidth;
    QDoubleSpinBox* edHeight;
    QLineEdit* edPrefix;
    TZtBtnEdit* edFormula;
    QLineEdit* edSuffix;
    QFontComboBox* cbFont;
    QSpinBox* edFontSize;
    QToolButton* btnColor;
    QComboBox* cbAlign;
    QComboBox* cbLayout;
    QCheckBox* chkTop;
    QCheckBox* chkBottom;
    QCheckBox* chkLeft;
    QCheckBox* chkRight;
    QCheckBox* chkTransparent;
    QComboBox* cbBarcodeKind;
    TZtBtnEdit* edBarcodeFormula;
    QCheckBox* chkCheckChar;
    QCheckBox* chkShowCode;
    QTableWidget* tblColumns;

private:
    QGroupBox* buildPlace();
    QGroupBox* buildText();
    QGroupBox* buildLook();
    QGroupBox* buildBarcode();
    QGroupBox* buildGrid();
    void connectPlace();
    void connectText();
    void connectBarcode();
    void showPlace(const std::vector<const TemplateElement*>& sel);
    void showText(const std::vector<const TemplateElement*>& sel);
    void showBarcode(const std::vector<const TemplateElement*>& sel);
    void showGrid(const std::vector<const TemplateElement*>& sel);
    void pickColor();
    void columnEdited(int row, int column);
    std::vector<const TemplateElement*> selection() const;
    // Runs `f` on each selected element as one undo step named `text`.
    void editAll(const QString& text, const std::function<void(TemplateElement&)>& f);
    void editLabels(const QString& text, const std::function<void(TemplateLabel&)>& f);
    void editBarcodes(const QString& text, const std::function<void(TemplateBarcode&)>& f);

    DesignController& m_ctl;
    QString m_mainItems;
    QString m_detailItems;
    QGroupBox* m_place;
    QGroupBox* m_text;
    QGroupBox* m_look;
    QGroupBox* m_barcode;
    QGroupBox* m_grid;
    bool m_filling = false;
};
