/*
 * Hosts the template designer window: a tool bar, rulers, a scrolled design surface, a print-item
 * list and a property panel around a DesignController that holds the template and its undo stack.
 * Every edit goes through the controller, which then calls onChanged. refresh answers by reloading
 * the background, re-ticking print items, storing and resizing for changed page settings, and
 * repainting. LoadFormat sets the format code that saving, page-setting writes and preview use.
 * Closing asks whether to save a modified template.
 */
#include "designer/TfrmFmtDsn.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/Prompter.h"
#include "designer/DesignSurface.h"
#include "designer/FontConvert.h"
#include "designer/PrinterSetup.h"
#include "designer/PropertyPanel.h"
#include "designer/SampleRecord.h"
#include "designer/TAlignFrm.h"
#include "designer/TFenBuFrm.h"
#include "designer/TRuler.h"
#include "designer/TfrmBarCodeProp.h"
#include "designer/TfrmFmtGd.h"
#include "designer/TfrmFmtLbl.h"
#include "designer/TfrmImgBGHelp.h"
#include "designer/TfrmPageFmt.h"
#include "printing/print/TemplateJob.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/ExampleTemplate.h"
#include "printing/template/TemplateStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

const QString kAppTitle = QStringLiteral("Morrowin软件");
const QString kNoPrinter = QStringLiteral("操作系统没有安装打印机，您必须先安装打印机。");
const QString kMakerSite = QStringLiteral("https://www.morrowin.com/");

} // namespace

TfrmFmtDsn::TfrmFmtDsn(const TfrmVchFmt* form, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFmtDsn"));
    setWindowTitle(QStringLiteral("输出格式"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Without a source form, the item lists, values and user org stay empty.
    if (form) {
        FPrintItems = form->FPrintItems;
        FDetailItems = form->FDetailItems;
        FItemValues = form->FItemValues;
        FUserOrg = form->FUserOrg;
    }
    const QSize screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize() : QSize();
    // The minimum size is 1024 by 600, or the screen's available size where that is smaller.
    setMinimumSize(std::min(1024, screen.isValid() ? screen.width() : 1024),
                   std::min(600, screen.isValid() ? screen.height() : 600));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildToolBar(root);
    buildBody(root);
    buildMenus();
    buildShortcuts();

    // The font chooser and page-setup dialog are std::function members that other code may
    // replace; these defaults show Qt's dialogs and report a cancel as nullopt or false.
    fontChooser = [this](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, this, QStringLiteral("字体"));
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };
    printerDialog = [this](QPrinter& printer) {
        QPageSetupDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // From here on, every change the controller reports repaints and re-syncs the whole window.
    m_ctl.onChanged = [this] { refresh(); };
    // Saving, or undoing back to the saved state, flips the clean state, which enables or disables
    // the save button.
    connect(&m_ctl.undoStack(), &QUndoStack::cleanChanged, this, [this] { updateTools(); });
    updateTools();
}

TfrmFmtDsn::~TfrmFmtDsn() {
    // Clearing the callback stops later controller changes from calling refresh on a window that
    // is being destroyed.
    m_ctl.onChanged = nullptr;
    // The undo stack signals while the controller is being taken apart.
    disconnect(&m_ctl.undoStack(), nullptr, this, nullptr);
}

QString TfrmFmtDsn::ImageDir() {
    QDir().mkpath(ImagesDir);
    // The trailing slash lets callers append a file name directly.
    return ImagesDir.endsWith(QLatin1Char('/')) ? ImagesDir : ImagesDir + QLatin1Char('/');
}

QString TfrmFmtDsn::NewImageName(const QString& folder, const QString& ext) {
    QString name;
    do {
        // Names are img plus seven zero-padded digits from 0 to 9999999, so 42 gives img0000042. A
        // name is drawn again while the bare name, or the name with the given extension, already
        // exists in folder, which must end in a slash.
        name = QStringLiteral("img%1").arg(QRandomGenerator::global()->bounded(10000000), 7, 10,
                                           QLatin1Char('0'));
    } while (QFileInfo::exists(folder + name) ||
             (!ext.isEmpty() && QFileInfo::exists(folder + name + ext)));
    return name;
}

void TfrmFmtDsn::Design(const QString& code, const QString& userOrg) {
    FUserOrg = userOrg;
    LoadFormat(code);
    // Opens maximised and runs modally; Design returns when the window closes.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TfrmFmtDsn::LoadFormat(const QString& code) {
    // The code is upper-cased before the load and kept that way for saving, page-setting writes
    // and preview.
    FFmtCode = code.toUpper();
    Template t = TemplateStore::load(FFmtCode);
    t.code = FFmtCode;
    for (TemplateElement& e : t.elements()) {
        TemplateBox& b = e.box();
        // Elements at negative positions are moved onto the paper's edge.
        b.left = std::max(0, b.left);
        b.top = std::max(0, b.top);
    }
    const QString caption = t.page.caption.trimmed();
    const QString name = TemplateStore::nameOf(FFmtCode);
    setWindowTitle(
        caption.isEmpty()
            ? QStringLiteral("Morrowin软件打印系统[%1]").arg(name.isEmpty() ? FFmtCode : name)
            : caption);
    // Both copies start equal to the loaded settings, so the first refresh neither writes them
    // back nor resizes the surface again.
    m_writtenSettings = t.pageSettings;
    m_sizedSettings = t.pageSettings;
    m_ctl.setTemplate(std::move(t));
    m_props->setItems(FPrintItems, FDetailItems);
    buildPrintItems();
    SizeSurface();
    m_surface->setBackgroundVisible(true);
}

void TfrmFmtDsn::buildPrintItems() {
    // Reloading a format replaces the boxes instead of adding to them.
    qDeleteAll(m_itemBoxes);
    m_itemBoxes.clear();
    for (const QString& raw : FPrintItems.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        auto* box = new QCheckBox(item, gBoxPrintItems);
        box->setObjectName(QStringLiteral("chkItem_") + item);
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) { PrintItemClick(box, on); });
        // Each box goes in ahead of the layout's last item.
        m_itemsLayout->insertWidget(m_itemsLayout->count() - 1, box);
        m_itemBoxes << box;
    }
    for (const TemplateElement& e : m_ctl.tmpl().elements()) {
        // Ticks a box for each label whose formula equals an item name.
        if (e.label())
            CheckPrintItem(e.label()->formula, true);
    }
    // The names are read whole: the list widens to the longest, with room
    // for its scroll bar, up to a width that leaves the paper its room; a
    // longer name shows whole in its hint.
    constexpr int WidestList = 260;
    int widest = 0;
    for (QCheckBox* box : std::as_const(m_itemBoxes)) {
        box->setToolTip(box->text());
        widest = std::max(widest, box->sizeHint().width());
    }
    const QMargins inner = m_itemsLayout->contentsMargins();
    // For example, a widest box of 180 with margins of 9 each and a 17-pixel scroll bar gives 215;
    // anything over 260 is held at 260.
    m_itemsScroll->setMinimumWidth(
        std::min(WidestList, widest + inner.left() + inner.right() +
                                 m_itemsScroll->verticalScrollBar()->sizeHint().width()));
}

void TfrmFmtDsn::syncPrintItems() {
    // A box is ticked while a label shows its item, whatever added or took
    // the label away (an undo included).
    for (QCheckBox* box : m_itemBoxes) {
        const auto& elements = m_ctl.tmpl().elements();
        // Matches are exact: a label formula that differs in case or spacing leaves the box
        // unticked.
        box->setChecked(
            std::any_of(elements.begin(), elements.end(), [box](const TemplateElement& e) {
                return e.label() && e.label()->formula == box->text();
            }));
    }
}

void TfrmFmtDsn::CheckPrintItem(const QString& name, bool checked) {
    for (QCheckBox* box : m_itemBoxes) {
        // Only the first box with that text changes; later boxes with a duplicate item name are
        // left alone.
        if (box->text() == name) {
            box->setChecked(checked);
            return;
        }
    }
}

void TfrmFmtDsn::PrintItemClick(QCheckBox* box, bool checked) {
    // The controller adds or removes the label, and its change notice then runs syncPrintItems
    // over the same ticks.
    if (checked)
        m_ctl.addItemLabel(box->text());
    else
        m_ctl.removeItemLabel(box->text());
}

bool TfrmFmtDsn::SaveFormat() {
    Template t = m_ctl.tmpl();
    // The saved copy carries the code from LoadFormat, whatever the template holds.
    t.code = FFmtCode;
    if (!TemplateStore::saveWithPrompt(t))
        return false;
    // A failed save leaves the template marked modified, so closing still asks.
    m_ctl.markSaved();
    return true;
}

void TfrmFmtDsn::spbSaveClick() {
    if (SaveFormat())
        SyncRulers();
}

void TfrmFmtDsn::closeEvent(QCloseEvent* event) {
    if (m_ctl.modified()) {
        switch (Prompter::current().askYesNoCancel(
            QStringLiteral("该报表格式已经修改，退出之前是否保存？"), QStringLiteral("系统提示"))) {
        case Prompter::Answer::Yes:
            SaveFormat(); // a failed save has told the user; the window closes anyway
            break;
        case Prompter::Answer::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    // The selection is dropped before the window closes, whether or not the template was saved.
    m_ctl.deselectAll();
    event->accept();
    // Ends exec() directly: the dialog's own close handling would come back
    // through reject(), which here means "Esc".
    done(QDialog::Accepted);
}

void TfrmFmtDsn::reject() {
    // Esc: the first one lets go of the selection, the next closes.
    if (m_ctl.hasSelection()) {
        m_ctl.deselectAll();
        return;
    }
    close();
}

void TfrmFmtDsn::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize moves the surface within the window, so the ruler origins are recomputed.
    SyncRulers();
}

void TfrmFmtDsn::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    raise();
    // Focus goes to the surface, so keys reach the design first.
    m_surface->setFocus();
    SyncRulers();
}

bool TfrmFmtDsn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == labDLSoft) {
        // Hovering styles the label red and underlined, leaving restores yellow, and releasing the
        // mouse on it opens kMakerSite with the desktop's default handler.
        switch (event->type()) {
        case QEvent::Enter:
            labDLSoft->setStyleSheet(
                QStringLiteral("color: red; text-decoration: underline; background: transparent;"));
            break;
        case QEvent::Leave:
            labDLSoft->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
            break;
        case QEvent::MouseButtonRelease:
            QDesktopServices::openUrl(QUrl(kMakerSite));
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFmtDsn::SyncRulers() {
    if (!ruleH || !m_surface)
        return;
    const QPoint paper = m_surface->mapTo(this, QPoint(0, 0));
    // Each origin is where the paper's corner lies in the ruler's own pixels: with the surface at
    // x = 140 in the window and the horizontal ruler at x = 26, the zero tick is drawn at 114.
    ruleH->setOrigin(paper.x() - ruleH->mapTo(this, QPoint(0, 0)).x());
    ruleV->setOrigin(paper.y() - ruleV->mapTo(this, QPoint(0, 0)).y());
}

void TfrmFmtDsn::SizeSurface() {
    const QSize paper = m_ctl.tmpl().pageSettings.paperSize01mm();
    // Converts 0.1 mm to 96-dpi pixels: an A4 width of 2100 is 21 cm, or 793.7 pixels, rounded to
    // 794.
    const auto px = [](int tenthMm) { return int(std::lround(tenthMm * 0.01 * 96 / 2.54)); };
    m_ctl.setPaperSize(QSize(px(paper.width()), px(paper.height())));
    // The controller gets the paper size first; then the surface resizes itself to it.
    m_surface->SizeSurface();
    SyncRulers();
}

void TfrmFmtDsn::setZoom(double zoom) {
    m_surface->setZoom(zoom);
    // The rulers take the zoom that the surface reports back, not the requested value.
    ruleH->setScale(m_surface->zoom());
    ruleV->setScale(m_surface->zoom());
    updateTools();
    SyncRulers();
}

void TfrmFmtDsn::showSampleData(bool on) {
    if (!on) {
        m_surface->setSampleValues({});
        return;
    }
    // The record is shared, so the lambda and its copies refer to one instance.
    auto sample = std::make_shared<const SampleRecord>(FUserOrg);
    m_surface->setSampleValues([sample](const QString& formula, const QString& format) {
        // A formula that cannot be worked out shows as written.
        try {
            return sample->text(formula, format);
        } catch (const AppError&) {
            return formula;
        }
    });
}

void TfrmFmtDsn::zoomToFit() {
    const QSize paper = m_ctl.paperSize();
    const QSize room = m_body->viewport()->size();
    if (paper.isEmpty() || room.isEmpty())
        return;
    // A pixel to spare each way, so that no scroll bar appears for the edge line.
    setZoom(std::min(double(room.width() - 2) / paper.width(),
                     double(room.height() - 2) / paper.height()));
}

void TfrmFmtDsn::refresh() {
    loadBackground();
    syncPrintItems();
    // Changed page settings, whether from a dialog or an undo, are stored and the surface is
    // resized; m_sizedSettings keeps this from repeating on every refresh.
    if (m_ctl.tmpl().pageSettings != m_sizedSettings) {
        m_sizedSettings = m_ctl.tmpl().pageSettings;
        writePageSettings();
        SizeSurface();
    }
    m_surface->SizeSurface();
    m_surface->update();
    m_props->refresh();
    updateTools();
}

void TfrmFmtDsn::loadBackground() {
    const QString file = m_ctl.tmpl().backgroundFile.trimmed();
    // Compares the trimmed file name with the one last shown, so repeated refreshes do not reread
    // the image.
    if (file == m_shownBackground)
        return;
    m_shownBackground = file;
    const QString path = TemplateStore::backgroundPath(m_ctl.tmpl());
    // An empty path clears the background.
    m_surface->setBackground(path.isEmpty() ? QImage() : QImage(path));
}

void TfrmFmtDsn::updateTools() {
    if (!spbSave)
        return;
    spbSave->setEnabled(m_ctl.modified());
    const TemplateElement* current = m_ctl.tmpl().find(m_ctl.currentElement());
    const bool any = current != nullptr;
    // Label and barcode tools follow the current element, and only while no grid is selected.
    const bool label = any && current->label() && m_ctl.selGrid() == 0;
    const bool barcode = any && current->barcode() && m_ctl.selGrid() == 0;
    spbParam->setEnabled(any);
    spbDel->setEnabled(any);
    spbFont->setEnabled(label || barcode);
    for (QToolButton* b : spbAlign)
        b->setEnabled(label);
    for (QToolButton* b : spbFontStyle)
        b->setEnabled(label);
    const int held = m_ctl.handle().ChildCount();
    for (QToolButton* b : m_arrangeButtons) {
        const int needs = b->property("needs").toInt();
        // Each arrange button's needs property gives how many elements it wants. A value of one
        // means any selection will do, and needs = 2 enables the button once two or more elements
        // are held.
        b->setEnabled((needs == 1 && m_ctl.hasSelection()) || held >= needs);
    }
    if (label) {
        const TemplateLabel& l = *current->label();
        for (QToolButton* b : spbAlign) {
            const bool match = (b == spbAlign[0] && l.alignment == TemplateAlign::Left) ||
                               (b == spbAlign[1] && l.alignment == TemplateAlign::Center) ||
                               (b == spbAlign[2] && l.alignment == TemplateAlign::Right);
            // Only the button for the current alignment is checked here; the others are left as
            // they are.
            if (match)
                b->setChecked(true);
        }
        spbFontStyle[0]->setChecked(l.font.bold());
        spbFontStyle[1]->setChecked(l.font.italic());
        spbFontStyle[2]->setChecked(l.font.underline());
    }
    // The zoom shows as a rounded percentage, so 0.532 shows as 53%.
    m_zoomLabel->setText(QStringLiteral("%1%").arg(int(std::lround(m_surface->zoom() * 100))));
}

void TfrmFmtDsn::AlignPpMnPopup() {
    for (QAction* a : {nProper, AlignN, FenBuN, nCopy, nPaste})
        a->setEnabled(false);
    nPaste->setEnabled(m_ctl.canPaste());
    const int count = m_ctl.handle().ChildCount();
    if (count > 1) {
        for (QAction* a : {FenBuN, AlignN, nProper, nCopy})
            a->setEnabled(true);
    } else if (count == 1) {
        nProper->setEnabled(true);
        nCopy->setEnabled(m_ctl.canCopy());
    }
    // A selected grid always allows its properties.
    if (m_ctl.selGrid() && m_ctl.tmpl().find(m_ctl.selGrid())->grid())
        nProper->setEnabled(true);
}

void TfrmFmtDsn::spbAddKind(DesignController::NewKind kind) {
    // Adding a grid does nothing once the template has one.
    if (kind == DesignController::NewKind::Grid && m_ctl.tmpl().firstGrid())
        return;
    QString path;
    if (kind == DesignController::NewKind::Picture) {
        // A picture needs its file first; cancelling the file dialog adds nothing.
        path = Prompter::current().openFile(
            QStringLiteral("选择图片"),
            QStringLiteral("图片文件(*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png"));
        if (path.isEmpty())
            return;
    }
    m_ctl.addElement(kind, m_ctl.newElementPosition(), path);
    m_surface->setFocus();
}

void TfrmFmtDsn::spbDelClick() {
    if (!m_ctl.hasSelection())
        return;
    if (!Prompter::current().ask(QStringLiteral("确定要删除所选对象吗？"), QStringLiteral("询问")))
        return;
    // Each deleted label's formula is unticked in the print-item list.
    for (const QString& formula : m_ctl.deleteSelection())
        CheckPrintItem(formula, false);
    SyncRulers();
}

void TfrmFmtDsn::udNudge(int dx, int dy) {
    m_ctl.nudge(dx, dy);
}

void TfrmFmtDsn::applyToSelectedLabels(const QString& text,
                                       const std::function<void(TemplateLabel&)>& f) {
    // The ids are copied before the edit, so the loop works on the selection as it was when the
    // command started.
    const std::vector<int> ids = m_ctl.handle().children();
    // All labels change in one undo step named by text; other element kinds are skipped.
    m_ctl.edit(text, [&](Template& t) {
        for (int id : ids) {
            if (TemplateElement* e = t.find(id); e && e->label())
                f(*e->label());
        }
    });
}

void TfrmFmtDsn::spbAlignClick(int alignment) {
    applyToSelectedLabels(QStringLiteral("对齐方式"),
                          [alignment](TemplateLabel& l) { l.alignment = ClampAlign(alignment); });
}

void TfrmFmtDsn::spbFontStyleClick(int styleBit, bool on) {
    applyToSelectedLabels(QStringLiteral("字形"), [styleBit, on](TemplateLabel& l) {
        // Sets or clears one style bit: style 1 with bit 2 turned on becomes 3, and turned off
        // again it becomes 1.
        l.font.style = on ? (l.font.style | styleBit) : (l.font.style & ~styleBit);
    });
}

void TfrmFmtDsn::spbFontClick() {
    const std::vector<int> ids = m_ctl.handle().children();
    QFont initial = font();
    // With a single label or barcode selected, the dialog starts from its font; otherwise it
    // starts from the window's font.
    if (ids.size() == 1) {
        if (const TemplateElement* e = m_ctl.tmpl().find(ids.front())) {
            if (e->label())
                initial = FontConvert::toQFont(e->label()->font);
            else if (e->barcode())
                initial = FontConvert::toQFont(e->barcode()->font);
        }
    }
    const std::optional<QFont> chosen = fontChooser ? fontChooser(initial) : std::nullopt;
    if (!chosen)
        return;
    m_ctl.edit(QStringLiteral("字体"), [&](Template& t) {
        for (int id : ids) {
            TemplateElement* e = t.find(id);
            if (!e)
                continue;
            if (TemplateLabel* l = e->label())
                l->font = FontConvert::fromQFont(*chosen, l->font);
            else if (TemplateBarcode* b = e->barcode())
                b->font = FontConvert::fromQFont(*chosen, b->font);
        }
    });
}

void TfrmFmtDsn::AlignNClick() {
    // Aligning needs at least two held elements, as does distributing below.
    if (m_ctl.handle().ChildCount() < 2)
        return;
    TAlignFrm dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        m_ctl.align(dialog.horizontal(), dialog.vertical());
}

void TfrmFmtDsn::FenBuNClick() {
    if (m_ctl.handle().ChildCount() < 2)
        return;
    TFenBuFrm dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        m_ctl.distribute(dialog.join(), dialog.height(), dialog.width());
}

void TfrmFmtDsn::nLoadImgBGClick() {
    const QString dir = ImageDir();
    const QString chosen = Prompter::current().openFile(
        QStringLiteral("选择背景图片"),
        QStringLiteral("图片文件(*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png"), dir);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    QString name = info.fileName();
    // A file picked outside the image folder is copied in under a fresh name with its extension,
    // so photo.png might become img0001234.png; a file already inside keeps its name.
    if (QDir(info.absolutePath()) != QDir(dir)) {
        const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        name = NewImageName(dir, ext) + ext;
        QFile::copy(chosen, dir + name);
    }
    // The stored name is checked by loading it from the image folder; an unreadable file leaves
    // the template unchanged.
    if (QImage(dir + name).isNull()) {
        Prompter::current().error(QStringLiteral("无法载入图片：%1").arg(dir + name));
        return;
    }
    // Only the bare file name goes into the template.
    m_ctl.edit(QStringLiteral("背景图片"), [&](Template& t) { t.backgroundFile = name; });
    m_surface->setBackgroundVisible(true);
}

void TfrmFmtDsn::nClearImgBGClick() {
    m_ctl.edit(QStringLiteral("清除背景图"), [](Template& t) { t.backgroundFile.clear(); });
}

void TfrmFmtDsn::spbPrnClick() {
    // Without printers the preview is refused, unless its output goes to PDF.
    if (!previewOutput.toPdf() && TemplateJob::installedPrinters()().isEmpty()) {
        Prompter::current().message(Prompter::Icon::Information, kAppTitle, kNoPrinter);
        return;
    }
    TfrmVchFmt form;
    form.FMode = PrintMode::Preview;
    form.FItemValues = FItemValues;
    form.FPrintItems = FPrintItems;
    form.FDetailItems = FDetailItems;
    form.FUserOrg = FUserOrg;
    // The preview works on a copy of the current template that carries the format code.
    auto t = std::make_shared<Template>(m_ctl.tmpl());
    t->code = FFmtCode;
    form.setTemplate(t);
    TemplateJob job(form, previewOutput);
    job.PreviewTemplate(1, QString());
}

void TfrmFmtDsn::spbParamClick() {
    const std::vector<int> ids = m_ctl.handle().children();
    // A selected grid takes priority over the held elements and opens the grid dialog.
    if (const TemplateElement* e = m_ctl.tmpl().find(m_ctl.selGrid()); e && e->grid()) {
        const int id = e->id;
        TfrmFmtGd dialog(*e->grid(), FPrintItems, FDetailItems, this);
        if (dialog.exec() == QDialog::Accepted) {
            const TemplateGrid grid = dialog.result();
            m_ctl.edit(QStringLiteral("表格属性"),
                       [&](Template& t) { *t.find(id)->grid() = grid; });
        }
        return;
    }
    // With several elements held, the label dialog starts blank, and applyCommon is run on every
    // held label in one undo step.
    if (ids.size() > 1) {
        TfrmFmtLbl dialog(nullptr, FPrintItems, FDetailItems, this);
        if (dialog.exec() == QDialog::Accepted)
            applyToSelectedLabels(QStringLiteral("标签属性"),
                                  [&](TemplateLabel& l) { dialog.applyCommon(l); });
        return;
    }
    if (ids.size() != 1)
        return;
    const int id = ids.front();
    const TemplateElement* e = m_ctl.tmpl().find(id);
    if (!e)
        return;
    if (const TemplateLabel* label = e->label()) {
        TfrmFmtLbl dialog(label, FPrintItems, FDetailItems, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const TemplateLabel changed = dialog.result();
        m_ctl.edit(QStringLiteral("标签属性"),
                   [&](Template& t) { *t.find(id)->label() = changed; });
        // The label's new formula is ticked in the print-item list.
        CheckPrintItem(changed.formula, true);
    } else if (const TemplateBarcode* barcode = e->barcode()) {
        TfrmBarCodeProp dialog(*barcode, FPrintItems, FDetailItems, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const TemplateBarcode changed = dialog.result();
        m_ctl.edit(QStringLiteral("条码属性"),
                   [&](Template& t) { *t.find(id)->barcode() = changed; });
    } else if (e->picture()) {
        // For a picture, the properties step is choosing a new image file; the path is stored as
        // chosen.
        const QString path = Prompter::current().openFile(
            QStringLiteral("选择图片"),
            QStringLiteral("图片文件(*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png"));
        if (!path.isEmpty())
            m_ctl.edit(QStringLiteral("图片"),
                       [&](Template& t) { t.find(id)->picture()->path = path; });
    }
}

void TfrmFmtDsn::spbSetPgClick() {
    TfrmPageFmt dialog(m_ctl.tmpl().page, m_ctl.tmpl().pageSettings,
                       TemplateJob::installedPrinters()(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TemplatePage page = dialog.page();
    const TemplatePageSettings settings = dialog.settings();
    // An empty template set to a thermal label starts with that label's layout.
    const bool layOut = m_ctl.tmpl().elements().empty() && TfrmPageFmt::startsLaidOut(settings);
    m_ctl.edit(QStringLiteral("页面设置"), [&](Template& t) {
        t.page = page;
        t.pageSettings = settings;
        if (!layOut)
            return;
        const QSize paper = settings.paperSize01mm();
        for (TemplateElement::Data& d :
             ExampleTemplate::thermalLayout(paper.width(), paper.height()))
            t.add(std::move(d));
    });
    // Resizes at once for the new paper.
    SizeSurface();
}

void TfrmFmtDsn::writePageSettings() {
    // The paper settings are stored at once, not with the template: an undo
    // or redo that changes them stores them again.
    const TemplatePageSettings& now = m_ctl.tmpl().pageSettings;
    // Nothing is written before a format is loaded, or when the settings match what was last
    // written.
    if (FFmtCode.isEmpty() || now == m_writtenSettings)
        return;
    TemplateStore::writePageSettings(FFmtCode, now);
    m_writtenSettings = now;
}

void TfrmFmtDsn::spbPrnSetClick() {
    QPrinter printer;
    // The printer step goes through printerDialog; only a returned value becomes an undoable edit.
    const std::optional<TemplatePageSettings> chosen =
        PrinterSetup::run(printer, m_ctl.tmpl().pageSettings, printerDialog);
    if (chosen)
        m_ctl.edit(QStringLiteral("打印机"), [&](Template& t) { t.pageSettings = *chosen; });
}
