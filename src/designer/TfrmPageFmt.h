#pragma once

#include "printing/template/Template.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;

// "页面设置": printer, paper size and feed direction, margins.
class TfrmPageFmt : public QDialog {
public:
    TfrmPageFmt(const TemplatePage& page, const TemplatePageSettings& settings,
                const QStringList& printers, QWidget* parent = nullptr);

    // The page row and page settings as the dialog stands.
    TemplatePage page() const;
    TemplatePageSettings settings() const;

    // Sizes shops print on, offered besides the printer's own: name and
    // width × length in 0.1 mm.
    struct PaperChoice {
        QString name;
        int width;
        int length;
        bool thermal = false; // a thermal label: an empty template starts laid out
    };
    static const QList<PaperChoice>& shopPapers();
    // Whether an empty template on these page settings starts from the
    // thermal label layout.
    static bool startsLaidOut(const TemplatePageSettings& settings);

    void accept() override;

    QComboBox* comBoxPrinters;
    QComboBox* comBoxPapers;
    QSpinBox* lbePaperWidth;
    QSpinBox* lbePaperLength;
    QButtonGroup* rGrpPaperWay;
    QCheckBox* chkAutoMgn;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edBottom;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edRight;
    QSpinBox* edPagePerLeaf;
    QCheckBox* chkbFrm;

private:
    QWidget* buildPaperTab(const TemplatePageSettings& settings, const QStringList& printers);
    QWidget* buildPageTab(const TemplatePage& page, const TemplatePageSettings& settings);
    void fillPapers();

    TemplatePage m_page;
    TemplatePageSettings m_settings;
    QTabWidget* m_tabs;
};
