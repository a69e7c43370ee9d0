// The designer window's widgets: tool bar, rulers, printable items, canvas,
// menus and shortcuts, each built once when the window is made.
#include "designer/TfrmFmtDsn.h"

#include "designer/DesignSurface.h"
#include "designer/PrinterCalibrationDialog.h"
#include "designer/PropertyPanel.h"
#include "designer/TRuler.h"
#include "designer/TfrmImgBGHelp.h"
#include "designer/snap/SnapTools.h"

#include <QAction>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Makes an auto-raised, text-only tool button owned by `parent`, so Qt deletes it with that
// widget. The object name is what tests and findChild look it up by. An empty hint leaves the
// button with no tooltip.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& hint = QString()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Appends an action owned by `menu` and gives it the hint as both tooltip and status tip. Menu
// tooltips only appear where the menu turns them on, as menuImageBG does in buildMenus.
QAction* menuAction(QMenu* menu, const QString& name, const QString& text,
                    const QString& hint = QString()) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

} // namespace

// Builds two rows. The first holds the file, view, nudge, text and snap tools, then a stretch that
// pushes the zoom label to the right edge. The arrange strip goes on a second row beneath it in
// `root`.
void TfrmFmtDsn::buildToolBar(QVBoxLayout* root) {
    auto* panelTool = new QWidget(this);
    panelTool->setObjectName(QStringLiteral("panelTool"));
    auto* bar = new QHBoxLayout(panelTool);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);

    // Must come first: buildViewTools wraps actUndo through actZoomFit in buttons, and buildMenus
    // adds the same actions to the context menu, so both need them to exist.
    buildViewActions();
    buildFileTools(panelTool, bar);
    bar->addSpacing(8);
    buildViewTools(panelTool, bar);
    bar->addSpacing(8);
    buildNudgeTools(panelTool, bar);
    bar->addSpacing(8);
    buildTextTools(panelTool, bar);
    bar->addSpacing(8);
    // buildCanvas finds this widget with findChild and attaches it to the surface. The tool bar
    // therefore has to be built before the canvas, or snapping is never attached.
    bar->addWidget(new SnapTools(panelTool));
    bar->addStretch();
    m_zoomLabel = new QLabel(panelTool);
    m_zoomLabel->setObjectName(QStringLiteral("labZoom"));
    m_zoomLabel->setToolTip(QStringLiteral("显示比例(Ctrl+鼠标滚轮)"));
    bar->addWidget(m_zoomLabel);
    root->addWidget(panelTool);
    // Added to `root` after panelTool, so the arrange buttons form a row under the main tool
    // strip.
    buildArrangeTools(root);
}

// The key is appended to the action text after a tab, so menus show it in their shortcut column,
// while iconText keeps the bare word for the tool buttons. The tooltip reads, for example,
// "放大(Ctrl++)". No real shortcut is set on these actions; buildShortcuts binds the keys instead.
void TfrmFmtDsn::buildViewActions() {
    const auto make = [this](const char* name, const QString& text, const QString& keys) {
        auto* a = new QAction(text + QStringLiteral("\t") + keys, this);
        a->setObjectName(QLatin1String(name));
        a->setIconText(text);
        a->setToolTip(QStringLiteral("%1(%2)").arg(text, keys));
        return a;
    };
    actUndo = make("actUndo", QStringLiteral("撤销"), QStringLiteral("Ctrl+Z"));
    actRedo = make("actRedo", QStringLiteral("重做"), QStringLiteral("Ctrl+Y"));
    actZoomIn = make("actZoomIn", QStringLiteral("放大"), QStringLiteral("Ctrl++"));
    actZoomOut = make("actZoomOut", QStringLiteral("缩小"), QStringLiteral("Ctrl+-"));
    actZoom100 = make("actZoom100", QStringLiteral("100%"), QStringLiteral("Ctrl+0"));
    actZoomFit = make("actZoomFit", QStringLiteral("适合页面"), QStringLiteral("Ctrl+9"));
    // The undo stack belongs to the controller. The four connections let the actions trigger undo
    // and redo and follow the stack's canUndo and canRedo state.
    QUndoStack* undo = &m_ctl.undoStack();
    connect(actUndo, &QAction::triggered, undo, &QUndoStack::undo);
    connect(actRedo, &QAction::triggered, undo, &QUndoStack::redo);
    connect(undo, &QUndoStack::canUndoChanged, actUndo, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, actRedo, &QAction::setEnabled);
    // The canUndoChanged and canRedoChanged signals fire only on a change, so both actions start
    // disabled until the stack first reports something to undo or redo.
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    // Zooming steps one notch from the surface's current zoom through stepZoom and then goes
    // through setZoom, the same path the surface's wheel request takes in buildCanvas. m_surface
    // is read only when the action fires, after buildCanvas has run.
    connect(actZoomIn, &QAction::triggered, this,
            [this] { setZoom(DesignSurface::stepZoom(m_surface->zoom(), 1)); });
    connect(actZoomOut, &QAction::triggered, this,
            [this] { setZoom(DesignSurface::stepZoom(m_surface->zoom(), -1)); });
    connect(actZoom100, &QAction::triggered, this, [this] { setZoom(1.0); });
    connect(actZoomFit, &QAction::triggered, this, &TfrmFmtDsn::zoomToFit);
}

// Makes one button per view action. Its name is "spb" plus the action name after "act", so
// "actZoomIn" becomes "spbZoomIn". setDefaultAction makes the button show the action's iconText
// and tooltip and follow its enabled state, so the undo buttons grey out together with the
// actions.
void TfrmFmtDsn::buildViewTools(QWidget* panelTool, QHBoxLayout* bar) {
    for (QAction* a : {actUndo, actRedo, actZoomIn, actZoomOut, actZoom100, actZoomFit}) {
        auto* b = new QToolButton(panelTool);
        b->setObjectName(QStringLiteral("spb") + a->objectName().mid(3));
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    }
}

// The arrange tools are table-driven: each row gives the object name, caption, hint, minimum
// selection and the controller call to make. Aligning and sizing need two elements, the first
// selected one and something to match to it. Distributing needs three, since two elements leave no
// gap between them to equalise. Centring on the page needs one.
void TfrmFmtDsn::buildArrangeTools(QVBoxLayout* root) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panelArrange"));
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 0, 4, 2);
    bar->setSpacing(2);
    using Edge = DesignController::Edge;
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        int needs; // elements the tool needs selected
        std::function<void(DesignController&)> run;
    } tools[] = {
        {"spbAlignLefts", "左对齐", "与第一个选中的对象左边对齐", 2,
         [](DesignController& c) { c.alignTo(Edge::Left); }},
        {"spbAlignRights", "右对齐", "与第一个选中的对象右边对齐", 2,
         [](DesignController& c) { c.alignTo(Edge::Right); }},
        {"spbAlignTops", "顶对齐", "与第一个选中的对象顶边对齐", 2,
         [](DesignController& c) { c.alignTo(Edge::Top); }},
        {"spbAlignBottoms", "底对齐", "与第一个选中的对象底边对齐", 2,
         [](DesignController& c) { c.alignTo(Edge::Bottom); }},
        {"spbAlignHCenters", "水平居中", "与第一个选中的对象水平居中对齐", 2,
         [](DesignController& c) { c.alignTo(Edge::HCenter); }},
        {"spbAlignVCenters", "垂直居中", "与第一个选中的对象垂直居中对齐", 2,
         [](DesignController& c) { c.alignTo(Edge::VCenter); }},
        {"spbSameWidth", "同宽", "与第一个选中的对象同宽", 2,
         [](DesignController& c) { c.sameSize(true, false); }},
        {"spbSameHeight", "同高", "与第一个选中的对象同高", 2,
         [](DesignController& c) { c.sameSize(false, true); }},
        {"spbSameSize", "同大小", "与第一个选中的对象大小相同", 2,
         [](DesignController& c) { c.sameSize(true, true); }},
        {"spbSpaceH", "水平分布", "左右间距相等", 3,
         [](DesignController& c) { c.spaceEvenly(Qt::Horizontal); }},
        {"spbSpaceV", "垂直分布", "上下间距相等", 3,
         [](DesignController& c) { c.spaceEvenly(Qt::Vertical); }},
        {"spbPageCenterH", "页面水平居中", "在纸张上左右居中", 1,
         [](DesignController& c) { c.centreOnPage(Qt::Horizontal); }},
        {"spbPageCenterV", "页面垂直居中", "在纸张上上下居中", 1,
         [](DesignController& c) { c.centreOnPage(Qt::Vertical); }},
    };
    for (const auto& t : tools) {
        QToolButton* b = toolButton(panel, QString::fromUtf8(t.name), QString::fromUtf8(t.text),
                                    QString::fromUtf8(t.hint));
        // The minimum selection is stored on the button as a dynamic property. The buttons are
        // also collected in m_arrangeButtons, so this count can be read back later without the
        // table.
        b->setProperty("needs", t.needs);
        // `run` is captured by copy, so each lambda owns its own std::function. `tools` is a local
        // array that is gone once this method returns, so capturing `t` by reference would dangle.
        connect(b, &QToolButton::clicked, this, [this, run = t.run] { run(m_ctl); });
        m_arrangeButtons << b;
        bar->addWidget(b);
    }
    bar->addStretch();
    auto* sample = toolButton(panel, QStringLiteral("spbSample"), QStringLiteral("示例数据"),
                              QStringLiteral("标签显示最近一张运单的内容，没有运单时显示示例内容"));
    // The button is checkable; toggled passes the new checked state straight to showSampleData.
    sample->setCheckable(true);
    connect(sample, &QToolButton::toggled, this, &TfrmFmtDsn::showSampleData);
    bar->addWidget(sample);
    root->addWidget(panel);
}

void TfrmFmtDsn::buildFileTools(QWidget* panelTool, QHBoxLayout* bar) {
    auto* spbClose = toolButton(panelTool, QStringLiteral("spbClose"), QStringLiteral("退出"));
    // QDialog::close sends a close event, so this button goes through closeEvent just like the
    // window's own close box.
    connect(spbClose, &QToolButton::clicked, this, &QDialog::close);
    spbSave = toolButton(panelTool, QStringLiteral("spbSave"), QStringLiteral("保存"),
                         QStringLiteral("保存打印格式(快捷键Ctrl+S)"));
    connect(spbSave, &QToolButton::clicked, this, &TfrmFmtDsn::spbSaveClick);
    auto* spbPreview = toolButton(panelTool, QStringLiteral("spbPreview"), QStringLiteral("预览"));
    connect(spbPreview, &QToolButton::clicked, this, &TfrmFmtDsn::spbPrnClick);
    auto* spbSetPg = toolButton(panelTool, QStringLiteral("spbSetPg"), QStringLiteral("页面设置"),
                                QStringLiteral("设置纸张大小、页边距、打印机等"));
    connect(spbSetPg, &QToolButton::clicked, this, &TfrmFmtDsn::spbSetPgClick);
    auto* spbCalibrate =
        toolButton(panelTool, QStringLiteral("spbCalibrate"), QStringLiteral("打印机校准"),
                   QStringLiteral("每台打印机的进纸偏移，只用于打印到该打印机"));
    // The printer name and FFmtCode are read when the button is clicked, not when it is built. A
    // printer chosen in page setup since the window opened is therefore the one calibrated.
    connect(spbCalibrate, &QToolButton::clicked, this, [this] {
        PrinterCalibrationDialog::open(this, m_ctl.tmpl().pageSettings.printerName, FFmtCode);
    });
    auto* sbtnLoadImg =
        toolButton(panelTool, QStringLiteral("sbtnLoadImg"), QStringLiteral("背景图片"),
                   QStringLiteral("载入背景图片，图片分辨率必须是96DPI"));
    // The menu pops up just below the button's bottom-left corner: (0, height) is mapped from the
    // button's coordinates to the screen.
    connect(sbtnLoadImg, &QToolButton::clicked, this, [this, sbtnLoadImg] {
        menuImageBG->popup(sbtnLoadImg->mapToGlobal(QPoint(0, sbtnLoadImg->height())));
    });
    for (QToolButton* b : {spbClose, spbSave, spbPreview, spbSetPg, spbCalibrate, sbtnLoadImg})
        bar->addWidget(b);
    // Kept out of sight: paper belongs in the page dialog, printing in the
    // waybill window.
    auto* spbPrnSet =
        toolButton(panelTool, QStringLiteral("spbPrnSet"), QStringLiteral("打印机"),
                   QStringLiteral("设置打印机\r\n注意：在这里面选择的纸张大小是无效的，"
                                  "必须点“页面”进去设置"));
    connect(spbPrnSet, &QToolButton::clicked, this, &TfrmFmtDsn::spbPrnSetClick);
    auto* spbPrn = toolButton(panelTool, QStringLiteral("spbPrn"), QStringLiteral("打印"));
    connect(spbPrn, &QToolButton::clicked, this, &TfrmFmtDsn::spbPrnClick);
    // Hidden widgets take no room in the layout, yet these buttons stay connected, so their slots
    // still run if the buttons are ever shown or clicked from code.
    for (QToolButton* b : {spbPrnSet, spbPrn}) {
        b->hide();
        bar->addWidget(b);
    }
}

void TfrmFmtDsn::buildNudgeTools(QWidget* panelTool, QHBoxLayout* bar) {

    // The two up-down pairs nudge the selection, or the whole layout.
    const auto arrowButton = [&](const QString& name, Qt::ArrowType arrow, const QString& hint,
                                 int dx, int dy) {
        auto* b = new QToolButton(panelTool);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFixedSize(18, 14);
        connect(b, &QToolButton::clicked, this, [this, dx, dy] { udNudge(dx, dy); });
        return b;
    };
    // The up and down arrows stack vertically and the left and right arrows sit side by side. Zero
    // margins and spacing make each pair read as one spin control.
    auto* udTB = new QWidget(panelTool);
    udTB->setObjectName(QStringLiteral("udTB"));
    udTB->setToolTip(QStringLiteral("上下位置微调"));
    auto* tb = new QVBoxLayout(udTB);
    tb->setContentsMargins(0, 0, 0, 0);
    tb->setSpacing(0);
    tb->addWidget(
        arrowButton(QStringLiteral("udTBUp"), Qt::UpArrow, QStringLiteral("上下位置微调"), 0, -1));
    tb->addWidget(arrowButton(QStringLiteral("udTBDown"), Qt::DownArrow,
                              QStringLiteral("上下位置微调"), 0, 1));
    auto* udLR = new QWidget(panelTool);
    udLR->setObjectName(QStringLiteral("udLR"));
    udLR->setToolTip(QStringLiteral("左右位置微调"));
    auto* lr = new QHBoxLayout(udLR);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(0);
    lr->addWidget(arrowButton(QStringLiteral("udLRLeft"), Qt::LeftArrow,
                              QStringLiteral("左右位置微调"), -1, 0));
    lr->addWidget(arrowButton(QStringLiteral("udLRRight"), Qt::RightArrow,
                              QStringLiteral("左右位置微调"), 1, 0));
    bar->addWidget(udTB);
    bar->addWidget(udLR);
}

void TfrmFmtDsn::buildTextTools(QWidget* panelTool, QHBoxLayout* bar) {

    spbParam = toolButton(panelTool, QStringLiteral("spbParam"), QStringLiteral("属性"),
                          QStringLiteral("设置属性(快捷键F11)"));
    connect(spbParam, &QToolButton::clicked, this, &TfrmFmtDsn::spbParamClick);
    spbFont = toolButton(panelTool, QStringLiteral("spbFont"), QStringLiteral("字体"),
                         QStringLiteral("设置字体(快捷键Ctrl+F)"));
    connect(spbFont, &QToolButton::clicked, this, &TfrmFmtDsn::spbFontClick);
    bar->addWidget(spbParam);
    bar->addWidget(spbFont);
    // The panel can make way for the paper; the dialogs stay either way.
    auto* spbProps = toolButton(panelTool, QStringLiteral("spbProps"), QStringLiteral("属性面板"),
                                QStringLiteral("显示或隐藏右侧的属性面板"));
    // The button starts checked because the panel is shown. Toggling hides the whole scroll area,
    // fixed width included, so column 3 of the body grid collapses and the canvas column takes the
    // room. m_propsScroll is only made later in buildBody, but the lambda reads it only when the
    // button is toggled.
    spbProps->setCheckable(true);
    spbProps->setChecked(true);
    connect(spbProps, &QToolButton::toggled, this,
            [this](bool on) { m_propsScroll->setVisible(on); });
    bar->addWidget(spbProps);

    // The tag of each alignment button is the stored alignment value.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        TemplateAlign align;
    } aligns[] = {{"spbAlignLeft", "左", "文本左对齐", TemplateAlign::Left},
                  {"spbAlignMid", "中", "文本居中", TemplateAlign::Center},
                  {"spbAlignRht", "右", "文本右对齐", TemplateAlign::Right}};
    // QButtonGroup is exclusive by default, so checking one alignment unchecks the other two. The
    // button ids are the TemplateAlign values, so a stored alignment maps straight to a button.
    auto* alignGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        QToolButton* b =
            toolButton(panelTool, QString::fromUtf8(aligns[i].name),
                       QString::fromUtf8(aligns[i].text), QString::fromUtf8(aligns[i].hint));
        b->setCheckable(true);
        alignGroup->addButton(b, int(aligns[i].align));
        // Connected to clicked rather than toggled, so only a user's click applies an alignment.
        // setChecked from code, as on the next lines, emits no clicked signal.
        connect(b, &QToolButton::clicked, this,
                [this, a = int(aligns[i].align)] { spbAlignClick(a); });
        spbAlign[i] = b;
        bar->addWidget(b);
    }
    // Left is pre-checked so the exclusive group shows some state before anything is selected.
    spbAlign[0]->setChecked(true);
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        int bit;
    } styles[] = {{"spbFontBold", "B", "粗体", TemplateFont::Bold},
                  {"spbFontItalic", "I", "斜体", TemplateFont::Italic},
                  {"spbFontUnderline", "U", "下划线", TemplateFont::Underline}};
    for (int i = 0; i < 3; ++i) {
        QToolButton* b =
            toolButton(panelTool, QString::fromUtf8(styles[i].name),
                       QString::fromUtf8(styles[i].text), QString::fromUtf8(styles[i].hint));
        b->setCheckable(true);
        // Each style button's own font shows its effect: index 0 is bold, 1 italic and 2
        // underlined, matching the order of `styles`.
        QFont f = b->font();
        f.setBold(i == 0);
        f.setItalic(i == 1);
        f.setUnderline(i == 2);
        b->setFont(f);
        // clicked carries the new checked state, which is passed with the TemplateFont bit.
        // Checking these buttons from code writes nothing to labels.
        connect(b, &QToolButton::clicked, this,
                [this, bit = styles[i].bit](bool on) { spbFontStyleClick(bit, on); });
        spbFontStyle[i] = b;
        bar->addWidget(b);
    }
}

// Grid layout: row 0 holds the ruler bar across all four columns. Row 1 holds the left panel in
// column 0, the vertical ruler in column 1, the canvas in column 2 and the property panel in
// column 3. The calls must stay in this order, because buildCanvas sets the stretch of row 1 and
// column 2.
void TfrmFmtDsn::buildBody(QVBoxLayout* root) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    buildRulerBar(grid);
    buildLeftPanel(grid);
    buildCanvas(grid);
    buildPropertyPanel(grid);
    // A stretch factor of 1 gives the body all the height left over after the two tool rows.
    root->addLayout(grid, 1);
}

void TfrmFmtDsn::buildRulerBar(QGridLayout* grid) {
    // The horizontal ruler runs under the maker's link from the window's left
    // edge, so that its zero stands over the paper's left edge.
    auto* pnlH = new QWidget(this);
    pnlH->setObjectName(QStringLiteral("pnlH"));
    auto* hLayout = new QHBoxLayout(pnlH);
    hLayout->setContentsMargins(0, 0, 0, 0);
    ruleH = new TRuler(TRulerOrientation::roHorizontal, pnlH);
    ruleH->setObjectName(QStringLiteral("ruleH"));
    ruleH->BodyColor = QColor(0, 128, 128);
    hLayout->addWidget(ruleH);
    // The label is a child of the ruler, placed at (8, 1) over it rather than in any layout. The
    // event filter routes its events to this window's eventFilter.
    labDLSoft = new QLabel(QStringLiteral("Morrowin软件"), ruleH);
    labDLSoft->setObjectName(QStringLiteral("labDLSoft"));
    labDLSoft->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    labDLSoft->setCursor(Qt::PointingHandCursor);
    labDLSoft->move(8, 1);
    labDLSoft->installEventFilter(this);
    grid->addWidget(pnlH, 0, 0, 1, 4);
}

void TfrmFmtDsn::buildLeftPanel(QGridLayout* grid) {
    auto* pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    // At least as wide as the tool buttons need; wider when the printable
    // items' names need it (buildPrintItems).
    pnlLeft->setMinimumWidth(121);
    // A fixed horizontal policy keeps the panel at its width when the window grows, so extra width
    // goes to the canvas.
    pnlLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(4, 4, 4, 4);
    auto* spbAdd = toolButton(pnlLeft, QStringLiteral("spbAdd"), QStringLiteral("新增"),
                              QStringLiteral("增加一个自定义的标签"));
    spbDel = toolButton(pnlLeft, QStringLiteral("spbDel"), QStringLiteral("删除"),
                        QStringLiteral("删除选中的标签"));
    // Unlike the tool bar buttons, Add and Delete are raised and stretch across the full panel
    // width.
    for (QToolButton* b : {spbAdd, spbDel}) {
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        left->addWidget(b);
    }
    connect(spbAdd, &QToolButton::clicked, this, [this, spbAdd] {
        ppMenuNewItem->popup(spbAdd->mapToGlobal(QPoint(0, spbAdd->height())));
    });
    connect(spbDel, &QToolButton::clicked, this, &TfrmFmtDsn::spbDelClick);
    gBoxPrintItems = new QGroupBox(QStringLiteral("可打印项目"), pnlLeft);
    gBoxPrintItems->setObjectName(QStringLiteral("gBoxPrintItems"));
    // widgetResizable makes itemsHost follow the viewport's width. Horizontal scrolling is off, so
    // long item names must be fitted by widening the panel instead.
    m_itemsScroll = new QScrollArea(gBoxPrintItems);
    m_itemsScroll->setObjectName(QStringLiteral("scrPrintItems"));
    m_itemsScroll->setWidgetResizable(true);
    m_itemsScroll->setFrameShape(QFrame::NoFrame);
    m_itemsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* itemsHost = new QWidget(m_itemsScroll);
    m_itemsLayout = new QVBoxLayout(itemsHost);
    m_itemsLayout->setContentsMargins(2, 2, 2, 2);
    // The layout starts holding only this stretch, which keeps any boxes placed before it packed
    // at the top instead of spread over the height.
    m_itemsLayout->addStretch();
    m_itemsScroll->setWidget(itemsHost);
    auto* boxLayout = new QVBoxLayout(gBoxPrintItems);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    boxLayout->addWidget(m_itemsScroll);
    left->addWidget(gBoxPrintItems, 1);
    grid->addWidget(pnlLeft, 1, 0);
}

void TfrmFmtDsn::buildCanvas(QGridLayout* grid) {
    auto* pnlV = new QWidget(this);
    pnlV->setObjectName(QStringLiteral("pnlV"));
    auto* vLayout = new QVBoxLayout(pnlV);
    vLayout->setContentsMargins(0, 0, 0, 0);
    ruleV = new TRuler(TRulerOrientation::roVertical, pnlV);
    ruleV->setObjectName(QStringLiteral("ruleV"));
    ruleV->BodyColor = QColor(0, 128, 128).darker(150);
    vLayout->addWidget(ruleV);
    grid->addWidget(pnlV, 1, 1);

    // With widgetResizable off, the scroll area keeps the surface at its own size and scrolls when
    // the paper is larger than the view. Top-left alignment parks a small paper in the corner,
    // with the Dark role around it.
    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("pnlBody"));
    m_body->setWidgetResizable(false);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->setBackgroundRole(QPalette::Dark);
    m_body->setFrameShape(QFrame::NoFrame);
    m_surface = new DesignSurface(m_ctl, m_body);
    m_body->setWidget(m_surface);
    // If no SnapTools exists yet (the tool bar was not built first), the surface simply gets no
    // snapping.
    if (auto* snapTools = findChild<SnapTools*>())
        snapTools->attach(m_surface);
    grid->addWidget(m_body, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);

    // Both scroll bars call SyncRulers, so the rulers' zero keeps following the paper as the view
    // scrolls.
    connect(m_body->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TfrmFmtDsn::SyncRulers);
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmFmtDsn::SyncRulers);
    // AlignPpMnPopup runs before the menu appears at `at`, so whatever it adjusts is in place when
    // the menu shows.
    connect(m_surface, &DesignSurface::contextMenuAt, this, [this](const QPoint& at) {
        AlignPpMnPopup();
        AlignPpMn->popup(at);
    });
    // The surface asks for a number of notches; stepZoom applies them from the current zoom.
    connect(m_surface, &DesignSurface::zoomRequested, this,
            [this](int steps) { setZoom(DesignSurface::stepZoom(m_surface->zoom(), steps)); });
}

void TfrmFmtDsn::buildPropertyPanel(QGridLayout* grid) {
    m_propsScroll = new QScrollArea(this);
    m_propsScroll->setObjectName(QStringLiteral("scrProps"));
    m_propsScroll->setWidgetResizable(true);
    m_propsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_props = new PropertyPanel(m_ctl, m_propsScroll);
    m_propsScroll->setWidget(m_props);
    // The width is the panel's minimum plus the vertical scroll bar and 4 pixels, so the panel
    // never needs horizontal scrolling. For example, a minimum of 220 and a 17-pixel bar give 241.
    m_propsScroll->setFixedWidth(m_props->minimumWidth() +
                                 m_propsScroll->verticalScrollBar()->sizeHint().width() + 4);
    grid->addWidget(m_propsScroll, 1, 3);
}

void TfrmFmtDsn::buildMenus() {
    AlignPpMn = new QMenu(this);
    AlignPpMn->setObjectName(QStringLiteral("AlignPpMn"));
    nProper = menuAction(AlignPpMn, QStringLiteral("nProper"), QStringLiteral("属性"));
    nProper->setShortcut(QKeySequence(Qt::Key_F11));
    AlignPpMn->addSeparator();
    AlignN = menuAction(AlignPpMn, QStringLiteral("AlignN"), QStringLiteral("对齐"));
    FenBuN = menuAction(AlignPpMn, QStringLiteral("FenBuN"), QStringLiteral("分布"));
    AlignPpMn->addSeparator();
    nCopy = menuAction(AlignPpMn, QStringLiteral("nCopy"), QStringLiteral("复制"));
    // A widget-context shortcut only fires while the menu itself has focus. So F11, Ctrl+C and
    // Ctrl+V here do not clash with the window-level QShortcuts on the same keys; two active
    // shortcuts on one key are ambiguous and neither would fire.
    nCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    nPaste = menuAction(AlignPpMn, QStringLiteral("nPaste"), QStringLiteral("粘贴"));
    nPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Shown in the menu only; the window's own shortcuts do the work.
    for (QAction* a : AlignPpMn->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    // Added after the context loop, so the shared undo and zoom actions keep their default
    // context. They carry no key sequence anyway; their keys are only in the text after the tab.
    AlignPpMn->addSeparator();
    AlignPpMn->addActions({actUndo, actRedo});
    AlignPpMn->addSeparator();
    AlignPpMn->addActions({actZoomIn, actZoomOut, actZoom100, actZoomFit});
    connect(nProper, &QAction::triggered, this, &TfrmFmtDsn::spbParamClick);
    connect(AlignN, &QAction::triggered, this, &TfrmFmtDsn::AlignNClick);
    connect(FenBuN, &QAction::triggered, this, &TfrmFmtDsn::FenBuNClick);
    connect(nCopy, &QAction::triggered, this, [this] { m_ctl.copy(); });
    connect(nPaste, &QAction::triggered, this, [this] { m_ctl.paste(); });

    menuImageBG = new QMenu(this);
    menuImageBG->setObjectName(QStringLiteral("menuImageBG"));
    // Without this, menus show no tooltips, and the 96 DPI hints would never appear.
    menuImageBG->setToolTipsVisible(true);
    connect(menuAction(menuImageBG, QStringLiteral("nLoadImgBG"), QStringLiteral("载入背景图"),
                       QStringLiteral("载入一个分辨率为96DPI的图片作为背景图")),
            &QAction::triggered, this, &TfrmFmtDsn::nLoadImgBGClick);
    connect(menuAction(menuImageBG, QStringLiteral("nClearImgBG"), QStringLiteral("清除背景图"),
                       QStringLiteral("清除当前设置的背景图")),
            &QAction::triggered, this, &TfrmFmtDsn::nClearImgBGClick);
    connect(menuAction(menuImageBG, QStringLiteral("nShowImgBG"), QStringLiteral("显示背景图")),
            &QAction::triggered, this, [this] { m_surface->setBackgroundVisible(true); });
    connect(menuAction(menuImageBG, QStringLiteral("nHideImgBG"), QStringLiteral("隐藏背景图")),
            &QAction::triggered, this, [this] { m_surface->setBackgroundVisible(false); });
    // Opens the images folder in the system's file browser. ImageDir is static, so the lambda
    // captures nothing.
    connect(menuAction(menuImageBG, QStringLiteral("nViewFiles"), QStringLiteral("查看文件夹"),
                       QStringLiteral("查看背景图片文件夹")),
            &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(ImageDir())); });
    connect(menuAction(menuImageBG, QStringLiteral("nHelpImgBG"), QStringLiteral("注意事项")),
            &QAction::triggered, this, [this] {
                // The help dialog is modal and lives on the stack; it is destroyed once exec
                // returns.
                TfrmImgBGHelp help(this);
                help.exec();
            });

    ppMenuNewItem = new QMenu(this);
    ppMenuNewItem->setObjectName(QStringLiteral("ppMenuNewItem"));
    const struct {
        const char* name;
        const char* text;
        DesignController::NewKind kind;
    } kinds[] = {{"nNIText", "文本标签", DesignController::NewKind::Label},
                 {"nNIBarCode", "条形码", DesignController::NewKind::Barcode},
                 {"nNIGrid", "数据表格", DesignController::NewKind::Grid},
                 {"nNImage", "图片", DesignController::NewKind::Picture}};
    for (const auto& k : kinds) {
        QAction* a =
            menuAction(ppMenuNewItem, QString::fromUtf8(k.name), QString::fromUtf8(k.text));
        connect(a, &QAction::triggered, this, [this, kind = k.kind] { spbAddKind(kind); });
        if (k.kind == DesignController::NewKind::Grid)
            nNIGrid = a;
    }
    // The grid entry is enabled only while the template has no grid. It is rechecked each time the
    // menu opens, so deleting the grid enables it again.
    connect(ppMenuNewItem, &QMenu::aboutToShow, this,
            [this] { nNIGrid->setEnabled(!m_ctl.tmpl().firstGrid()); });
}

// Each key is bound to the whole window through a WindowShortcut-context QShortcut owned by this
// dialog, so it works wherever focus sits inside the designer.
void TfrmFmtDsn::buildShortcuts() {
    const auto bind = [this](const QKeySequence& keys, std::function<void()> f) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(f));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { m_ctl.copy(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { m_ctl.paste(); });
    // Font, save and properties check their button first, so whatever disables a button also stops
    // its key.
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        if (spbFont->isEnabled())
            spbFontClick();
    });
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (spbSave->isEnabled())
            spbSaveClick();
    });
    bind(QKeySequence(Qt::Key_F11), [this] {
        if (spbParam->isEnabled())
            spbParamClick();
    });
    // These go straight to the undo stack; undo and redo do nothing when the stack has nothing to
    // undo or redo.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_ctl.undoStack().undo(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { m_ctl.undoStack().redo(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(1.0); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_9), [this] { zoomToFit(); });
    // Ctrl+= is bound too, because on keyboards where plus needs Shift, that same key pressed
    // without Shift gives Ctrl+=. Both keys trigger actZoomIn, so they take the button's path.
    for (const QKeySequence& in :
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        bind(in, [this] { actZoomIn->trigger(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { actZoomOut->trigger(); });
}
