#pragma once

#include "designer/DesignController.h"
#include "printing/print/PrintOutput.h"

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>

class DesignSurface;
class PropertyPanel;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPrinter;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TRuler;
class TfrmVchFmt;

// The template designer: the user lays out a template over a scanned picture
// of the courier's form. The window is thin: every change of the template is
// the controller's, the canvas is painted by the print renderer.
class TfrmFmtDsn : public QDialog {
    Q_OBJECT
public:
    // `form` is the print form of the job that opened the designer: its
    // printable items, detail items and item values; may be null.
    explicit TfrmFmtDsn(const TfrmVchFmt* form = nullptr, QWidget* parent = nullptr);
    ~TfrmFmtDsn() override;

    QString FFmtCode;
    QString FUserOrg;
    QString FPrintItems;  // printable item names joined by ";"
    QString FDetailItems; // detail captions joined by ";"
    QStringList FItemValues;

    // Loads the template `code`, shows the window modally until it closes.
    void Design(const QString& code, const QString& userOrg);
    // Builds the printable-item boxes and the surface from the stored template.
    void LoadFormat(const QString& code);
    // Writes the template back; true when saved (the user was told otherwise).
    bool SaveFormat();
    bool modified() const { return m_ctl.modified(); }

    DesignController& controller() { return m_ctl; }
    DesignSurface* surface() const { return m_surface; }
    PropertyPanel* propertyPanel() const { return m_props; }

    // The images folder, with its trailing separator.
    static QString ImageDir();
    // A name "img" + seven digits not yet used in `folder`, with or without
    // the extension `ext` (".jpg").
    static QString NewImageName(const QString& folder, const QString& ext = QString());

    // Font dialog of "字体"; replaceable so that tests can answer it.
    std::function<std::optional<QFont>(const QFont&)> fontChooser;
    // The system's printer set-up dialog; replaceable so that tests can answer it.
    std::function<bool(QPrinter&)> printerDialog;
    // Where the preview goes; a PDF file name sends it there.
    PrintOutput previewOutput;

    // Menus, for tests and the driver.
    QMenu* surfaceMenu() const { return AlignPpMn; }
    QMenu* newElementMenu() const { return ppMenuNewItem; }
    QMenu* backgroundMenu() const { return menuImageBG; }

    // Tool bar and menu commands.
    void spbAddKind(DesignController::NewKind kind);
    void spbDelClick();
    void spbSaveClick();
    void spbParamClick();
    void spbFontClick();
    void spbPrnClick();
    void spbSetPgClick();
    void spbPrnSetClick();
    void udNudge(int dx, int dy);
    void nLoadImgBGClick();
    void nClearImgBGClick();
    void AlignNClick();
    void FenBuNClick();
    void setZoom(double zoom);
    // The zoom at which the whole paper shows in the canvas.
    void zoomToFit();
    // Labels show the last stored waybill (or made-up values) instead of
    // their formulas, so that widths can be judged.
    void showSampleData(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar(QVBoxLayout* root);
    void buildFileTools(QWidget* panelTool, QHBoxLayout* bar);
    void buildNudgeTools(QWidget* panelTool, QHBoxLayout* bar);
    void buildTextTools(QWidget* panelTool, QHBoxLayout* bar);
    void buildViewActions();
    void buildViewTools(QWidget* panelTool, QHBoxLayout* bar);
    void buildArrangeTools(QVBoxLayout* root);
    void buildBody(QVBoxLayout* root);
    void buildRulerBar(QGridLayout* grid);
    void buildLeftPanel(QGridLayout* grid);
    void buildCanvas(QGridLayout* grid);
    void buildPropertyPanel(QGridLayout* grid);
    void buildMenus();
    void buildShortcuts();
    void buildPrintItems();
    void PrintItemClick(QCheckBox* box, bool checked);
    void CheckPrintItem(const QString& name, bool checked);
    void syncPrintItems();
    void SyncRulers();
    void SizeSurface();
    void refresh();
    void updateTools();
    void loadBackground();
    void writePageSettings();
    void AlignPpMnPopup();
    void applyToSelectedLabels(const QString& text, const std::function<void(TemplateLabel&)>& f);
    void spbAlignClick(int alignment);
    void spbFontStyleClick(int styleBit, bool on);

    DesignController m_ctl;
    DesignSurface* m_surface = nullptr;
    QScrollArea* m_body = nullptr;
    PropertyPanel* m_props = nullptr;
    QScrollArea* m_propsScroll = nullptr;
    TRuler* ruleH = nullptr;
    TRuler* ruleV = nullptr;
    QLabel* labDLSoft = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QGroupBox* gBoxPrintItems = nullptr;
    QVBoxLayout* m_itemsLayout = nullptr;
    QScrollArea* m_itemsScroll = nullptr;
    QList<QCheckBox*> m_itemBoxes;

    QToolButton* spbSave = nullptr;
    QToolButton* spbParam = nullptr;
    QToolButton* spbFont = nullptr;
    QToolButton* spbDel = nullptr;
    QToolButton* spbAlign[3] = {};
    QToolButton* spbFontStyle[3] = {};
    QMenu* AlignPpMn = nullptr;
    QMenu* menuImageBG = nullptr;
    QMenu* ppMenuNewItem = nullptr;
    QAction* nNIGrid = nullptr;
    QAction* nProper = nullptr;
    QAction* AlignN = nullptr;
    QAction* FenBuN = nullptr;
    QAction* nCopy = nullptr;
    QAction* nPaste = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actZoom100 = nullptr;
    QAction* actZoomFit = nullptr;
    QList<QToolButton*> m_arrangeButtons;
    QString m_shownBackground;
    TemplatePageSettings m_writtenSettings;
    TemplatePageSettings m_sizedSettings;
};
