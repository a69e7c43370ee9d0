/*
 * Edits a print template from mouse, keyboard and menu commands, keeping a selection that is
 * either one framed element in m_selGrid or a set of elements held by the stretch handle. Every
 * change to the template passes through edit, which keeps the state before the change and pushes a
 * TemplateSnapshot onto the undo stack, or through beginDrag and endDrag, which copy the template
 * when a press begins and push one step when the mouse is released. changed resizes the handle's
 * area to the drawing surface and calls onChanged so the view can repaint. A press picks one of
 * three paths (handle drag, grid move or column drag, or rubber band) that mouseMove follows and
 * mouseUp ends.
 */
#include "designer/DesignController.h"

#include "designer/TemplateSnapshot.h"

#include "core/AppError.h"
#include "printing/template/TemplateStore.h"

#include <QRandomGenerator>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

QString timeName(const QString& prefix) {
    // At 14:03:05.123 this gives "grid_140305123"; two names made within the same millisecond are
    // equal.
    return prefix + QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
}

// 11 points on a 96 dpi screen, as the template stores font heights.
constexpr int kNewLabelFontHeight = -15;

} // namespace

DesignController::DesignController() : m_handle(m_tmpl) {
    // Moves the handle makes on its own still reach onChanged, so the view repaints during a drag.
    m_handle.onStretchChange = [this] { changed(); };
}

void DesignController::setTemplate(Template t) {
    // The handle lets go before the template it points into is replaced, and the undo stack is
    // emptied because its snapshots hold states of the previous template.
    m_handle.Detach();
    m_tmpl = std::move(t);
    m_selGrid = 0;
    m_copyList.clear();
    m_gridDrag = GridDrag::None;
    m_banding = false;
    m_dragStart.reset();
    m_undo.clear();
    changed();
}

void DesignController::markSaved() {
    // The current undo position becomes the saved state; the copy list and the selection are
    // dropped with it.
    m_undo.setClean();
    m_copyList.clear();
    deselectAll();
    m_gridDrag = GridDrag::None;
}

void DesignController::changed() {
    // The handle's area follows surfaceSize, which grows past the paper wherever an element lies
    // outside it.
    m_handle.setArea(QRect(QPoint(0, 0), surfaceSize()));
    if (onChanged)
        onChanged();
}

void DesignController::restore(const Template& t) {
    // Replaces the template without pushing an undo step; dropMissing and the m_selGrid check drop
    // selections of ids the new state no longer has.
    m_tmpl = t;
    m_handle.dropMissing();
    if (m_selGrid && !m_tmpl.find(m_selGrid))
        m_selGrid = 0;
    changed();
}

void DesignController::edit(const QString& text, const std::function<void(Template&)>& change) {
    Template before = m_tmpl;
    // The change runs on the live template; a change that alters nothing leaves no undo step.
    change(m_tmpl);
    if (m_tmpl == before)
        return;
    // A template loading would refuse is never made: what grows past the
    // limit is undone before anyone sees it.
    if (const qsizetype rows = TemplateStore::rowCount(m_tmpl);
        rows > TemplateStore::MaxRows && rows > TemplateStore::rowCount(before)) {
        m_tmpl = std::move(before);
        throw AppError(TemplateStore::tooLargeText(rows));
    }
    m_undo.push(new TemplateSnapshot(*this, std::move(before), m_tmpl, text));
    changed();
}

void DesignController::beginDrag() {
    // The copy taken at the press becomes the undo state of the whole drag, so many moves make one
    // step.
    m_dragStart = m_tmpl;
}

void DesignController::endDrag(const QString& text) {
    if (!m_dragStart)
        return;
    Template before = std::move(*m_dragStart);
    m_dragStart.reset();
    // A drag that ends where it began pushes nothing.
    if (m_tmpl == before)
        return;
    m_undo.push(new TemplateSnapshot(*this, std::move(before), m_tmpl, text));
    changed();
}

void DesignController::setPaperSize(const QSize& size) {
    m_paper = size;
    changed();
}

QSize DesignController::surfaceSize() const {
    int w = m_paper.width(), h = m_paper.height();
    // Paper 800×600 with a label at left 780, width 50, gives a surface 830 wide.
    for (const TemplateElement& e : m_tmpl.elements()) {
        w = std::max(w, e.box().left + e.box().width);
        h = std::max(h, e.box().top + e.box().height);
    }
    return QSize(w, h);
}

bool DesignController::offPaper(const TemplateElement& e) const {
    // True as soon as any part of the box lies outside the paper, not only when all of it does.
    return !QRect(QPoint(0, 0), m_paper).contains(e.box().rect());
}

void DesignController::SelectGrid(int id) {
    m_selGrid = m_tmpl.find(id) ? id : 0;
    changed();
}

void DesignController::deselectAll() {
    m_selGrid = 0;
    m_handle.Detach();
}

int DesignController::currentElement() const {
    return m_selGrid ? m_selGrid : m_handle.Children(0);
}

int DesignController::elementAt(const QPoint& p) const {
    const auto& elements = m_tmpl.elements();
    // Walks from the end, so where boxes overlap the element later in the list wins.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->box().rect().contains(p))
            return it->id;
    }
    return 0;
}

TemplateGrid* DesignController::selectedGrid() {
    TemplateElement* e = m_tmpl.find(m_selGrid);
    return e ? e->grid() : nullptr;
}

DesignController::GridHit DesignController::hitTestGrid(const TemplateGrid& grid, const QPoint& p,
                                                        bool forCursor) {
    GridHit hit;
    const QRect r = grid.rect();
    if (r.contains(p)) {
        // A column border inside the grid takes priority over moving or resizing.
        const int column = grid.columnBorderAt(p.x() - grid.left, p.y() - grid.top);
        if (column >= 0) {
            hit.drag = GridDrag::Column;
            hit.column = column;
            return hit;
        }
    }
    // The edge zone reaches 3 px outside the grid, so a border can be caught from just beyond it.
    if (!r.adjusted(-3, -3, 3, 3).contains(p))
        return hit;
    const int right = grid.left + grid.width, bottom = grid.top + grid.height;
    // While only hovering, the last pixel before the edge zone is still the middle.
    const int slack = forCursor ? 1 : 0;
    // Grid left 100, width 200: x 103 is zone 0, x 250 zone 1; x 294 is zone 2 on a press but zone
    // 1 while hovering, since right - 6 + slack is then 295.
    hit.zone.x = p.x() < grid.left + 6 ? 0 : (p.x() < right - 6 + slack ? 1 : 2);
    hit.zone.y = p.y() < grid.top + 6 ? 0 : (p.y() < bottom - 6 + slack ? 1 : 2);
    hit.drag = GridDrag::MoveResize;
    return hit;
}

void DesignController::toggleSelected(int id) {
    const TemplateElement* e = m_tmpl.find(id);
    if (!e)
        return;
    // A click on the framed element unframes it and selects nothing.
    if (m_selGrid == id) {
        m_selGrid = 0;
        changed();
        return;
    }
    // A framed grid joins the handle once another element joins it.
    if (m_selGrid) {
        const int grid = m_selGrid;
        m_selGrid = 0;
        m_handle.Attach(grid);
    }
    if (m_handle.holds(id))
        m_handle.Release(id);
    else
        m_handle.Attach(id);
    // A grid alone is framed, where its own row and column drags work.
    const TemplateElement* only = m_tmpl.find(m_handle.Children(0));
    if (m_handle.ChildCount() == 1 && only->grid()) {
        const int grid = only->id;
        m_handle.Detach();
        m_selGrid = grid;
    }
    changed();
}

void DesignController::selectAll() {
    m_handle.Detach();
    m_selGrid = 0;
    for (const TemplateElement& e : m_tmpl.elements())
        m_handle.Attach(e.id);
    if (m_handle.ChildCount() == 1 && m_tmpl.find(m_handle.Children(0))->grid()) {
        m_selGrid = m_handle.Children(0);
        m_handle.Detach();
    }
    changed();
}

void DesignController::mouseDown(const QPoint& p, Qt::KeyboardModifiers modifiers) {
    // With Shift or Ctrl a press toggles the element under it, or on empty space starts a band
    // that adds to the selection.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (const int id = elementAt(p)) {
            toggleSelected(id);
            // The element just added can be dragged with the rest at once.
            if (m_handle.holds(id) && m_handle.press(p))
                beginDrag();
        } else {
            if (const int grid = m_selGrid) {
                // The framed element moves into the handle first, so the band adds to it instead
                // of losing it.
                m_selGrid = 0;
                m_handle.Attach(grid);
            }
            m_banding = true;
            m_bandStart = m_bandEnd = p;
        }
        return;
    }
    // A press on the selection's own grab area drags the whole selection.
    if (!m_handle.empty() && m_handle.press(p)) {
        beginDrag();
        return;
    }
    // A plain press anywhere else replaces the whole selection.
    m_handle.Detach();
    m_selGrid = 0;
    m_gridDrag = GridDrag::None;

    if (const int id = elementAt(p)) {
        const TemplateElement* e = m_tmpl.find(id);
        // A grid is framed, not held; any other element is held and dragged at once.
        if (e->grid()) {
            m_selGrid = id;
        } else {
            m_handle.Attach(id);
            m_handle.press(p);
            beginDrag();
        }
    }
    if (const TemplateGrid* grid = selectedGrid()) {
        // Decides whether this press moves or resizes the grid or drags one of its column borders;
        // m_lastPt is where later moves measure from.
        const GridHit hit = hitTestGrid(*grid, p);
        m_gridDrag = hit.drag;
        m_zone = hit.zone;
        m_dragColumn = hit.column;
        if (m_gridDrag != GridDrag::None) {
            m_lastPt = p;
            beginDrag();
        }
    }
    // Nothing got selected: the press starts a rubber band.
    if (m_handle.empty() && m_selGrid == 0) {
        m_banding = true;
        m_bandStart = m_bandEnd = p;
    }
    changed();
}

void DesignController::gridMove(const QPoint& p) {
    TemplateGrid* grid = selectedGrid();
    if (!grid || p == m_lastPt)
        return;
    const int dx = p.x() - m_lastPt.x(), dy = p.y() - m_lastPt.y();
    int l = grid->left, t = grid->top, w = grid->width, h = grid->height;
    // Zone 1,1 is the middle and moves the grid; edge zones resize, and a left or top edge also
    // shifts the grid so the opposite edge stays put.
    if (m_zone.x == 1 && m_zone.y == 1) {
        l += dx;
        t += dy;
    } else {
        if (m_zone.x == 0) {
            w -= dx;
            l += dx;
        } else if (m_zone.x == 2) {
            w += dx;
        }
        if (m_zone.y == 0) {
            h -= dy;
            t += dy;
        } else if (m_zone.y == 2) {
            h += dy;
        }
    }
    // A drag that would make the grid empty or inverted is ignored whole.
    if (w <= 0 || h <= 0)
        return;
    const int oldWidth = grid->width;
    if (grid->columns.empty()) {
        grid->width = w;
    } else {
        // Only the last column takes up a width change. Columns 50, 60, 40 dragged to w 180:
        // others are 110, rest is 70, so the last column becomes 69.
        int others = 0;
        for (size_t i = 0; i + 1 < grid->columns.size(); ++i)
            others += std::max(0, grid->columns[i].width);
        const int rest = w - others;
        if (rest > 1)
            grid->columns.back().width = rest - 1;
        grid->recomputeWidth();
    }
    // A left edge that could not give way leaves the grid where it was.
    if (grid->width == oldWidth && m_zone.x == 0)
        l = grid->left;

    // Heights move in whole rows: with 2 title rows of 20 and 5 body rows, h 150 leaves a body of
    // 110, no step, while h 140 gives rows 20 high.
    const int titleRows = grid->titleRows();
    const int rows = grid->bodyRowCount;
    bool stepped = false;
    if (rows > 0) {
        const int body = h - titleRows * grid->titleRowHeight;
        if (body % rows == 0 && body / rows > 0) {
            grid->bodyRowHeight = body / rows;
            stepped = true;
        }
    } else if (h % titleRows == 0 && h / titleRows > 0) {
        grid->titleRowHeight = h / titleRows;
        stepped = true;
    }
    grid->recomputeHeight();
    // Without a step m_lastPt keeps its old y, so dy keeps growing until the pointer reaches the
    // next whole row; the top stays where it was meanwhile.
    if (stepped)
        m_lastPt.setY(p.y());
    else
        t = grid->top;
    grid->left = l;
    grid->top = t;
    // The x baseline always follows the pointer, because width was applied above whether or not
    // the rows stepped.
    m_lastPt.setX(p.x());
}

void DesignController::columnDrag(const QPoint& p) {
    TemplateGrid* grid = selectedGrid();
    if (!grid || p.x() == m_lastPt.x() || m_dragColumn < 0 ||
        m_dragColumn >= int(grid->columns.size()))
        return;
    TemplateGridColumn& column = grid->columns[size_t(m_dragColumn)];
    // The column grows by how far the pointer moved since the last accepted position.
    const int width = p.x() + column.width - m_lastPt.x();
    // A width of 1 or less is refused and m_lastPt stays, so the movement counts toward the next
    // attempt.
    if (width > 1) {
        column.width = width;
        grid->recomputeWidth();
        m_lastPt.setX(p.x());
    }
}

void DesignController::mouseMove(const QPoint& p, bool leftDown) {
    if (m_handle.dragging()) {
        m_handle.dragTo(p);
        changed();
        return;
    }
    // Points left of or above the surface stop grid drags and the band, but not a handle drag
    // handled above.
    if (p.x() < 0 || p.y() < 0)
        return;
    if (m_gridDrag == GridDrag::MoveResize) {
        gridMove(p);
        changed();
    } else if (m_gridDrag == GridDrag::Column) {
        columnDrag(p);
        changed();
    } else if (m_banding && leftDown) {
        m_bandEnd = p;
        changed();
    }
}

void DesignController::mouseUp(const QPoint& p) {
    if (m_handle.dragging()) {
        m_handle.release(p);
        // Each kind of drag closes with its own undo text.
        endDrag(QStringLiteral("移动"));
        changed();
        return;
    }
    if (m_gridDrag != GridDrag::None) {
        m_gridDrag = GridDrag::None;
        endDrag(QStringLiteral("调整表格"));
        return;
    }
    if (m_banding) {
        m_banding = false;
        const QRect band = QRect(m_bandStart, p).normalized();
        // Bands add to what the handle already holds, so a Shift or Ctrl band extends the
        // selection.
        for (int id : labelsInBand(m_tmpl, band))
            m_handle.Attach(id);
        changed();
    }
}

std::optional<QRect> DesignController::band() const {
    if (!m_banding)
        return std::nullopt;
    return QRect(m_bandStart, m_bandEnd).normalized();
}

Qt::CursorShape DesignController::cursorAt(const QPoint& p) const {
    if (m_handle.dragging())
        return m_handle.dragZone() == TStretchHandle::Move
                   ? Qt::SizeAllCursor
                   : TStretchHandle::cursorFor(m_handle.dragZone());
    if (!m_handle.empty() && m_handle.hitsChild(p))
        return TStretchHandle::cursorFor(m_handle.zoneAt(p));
    const TemplateElement* e = m_tmpl.find(m_selGrid);
    if (!e || !e->grid())
        return Qt::ArrowCursor;
    const GridHit hit = hitTestGrid(*e->grid(), p, true);
    if (hit.drag == GridDrag::Column)
        return Qt::SplitHCursor;
    if (hit.drag == GridDrag::None)
        return Qt::ArrowCursor;
    const int x = hit.zone.x, y = hit.zone.y;
    if (x == 1 && y == 1)
        return Qt::ArrowCursor;
    if (x == 1)
        return Qt::SizeVerCursor;
    if (y == 1)
        return Qt::SizeHorCursor;
    return x == y ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

std::vector<int> DesignController::labelsInBand(const Template& t, const QRect& band) {
    std::vector<int> ids;
    // A band of one pixel or less, as left by a click without moving, selects nothing.
    if (band.width() <= 1 || band.height() <= 1)
        return ids;
    // Scaled so that the ellipse becomes the unit circle: the rectangle meets
    // it when its point nearest to the centre lies inside.
    const double cx = band.left() + band.width() / 2.0, cy = band.top() + band.height() / 2.0;
    const double rx = band.width() / 2.0, ry = band.height() / 2.0;
    for (const TemplateElement& e : t.elements()) {
        if (!e.label())
            continue;
        const TemplateBox& b = e.box();
        const double nx = std::clamp(cx, double(b.left), double(b.left + b.width));
        const double ny = std::clamp(cy, double(b.top), double(b.top + b.height));
        const double ex = (nx - cx) / rx, ey = (ny - cy) / ry;
        // Band 0,0 to 100,50 and label spanning x 90..120, y 0..10: the nearest point (90,10)
        // gives 0.8² + 0.6² = 1.0, not inside, so the label is left out.
        if (ex * ex + ey * ey < 1.0)
            ids.push_back(e.id);
    }
    return ids;
}

void DesignController::nudge(int dx, int dy) {
    const std::vector<int> ids = selectedElements();
    edit(QStringLiteral("微调"), [&](Template& t) {
        for (TemplateElement& e : t.elements()) {
            // With nothing selected every element moves.
            if (ids.empty() || std::find(ids.begin(), ids.end(), e.id) != ids.end()) {
                e.box().left += dx;
                e.box().top += dy;
            }
        }
    });
}

void DesignController::arrow(int dx, int dy) {
    if (m_handle.empty())
        return;
    // The handle moves inside edit, so the move is compared and pushed like any other edit.
    edit(QStringLiteral("微调"), [&](Template&) { m_handle.moveBy(dx, dy); });
}

int DesignController::mmStep(int px, int dir) {
    constexpr double pxPerMm = 96 / 25.4;
    const double mm = px / pxPerMm;
    const double whole = std::round(mm);
    // Within half a pixel of a whole millimetre counts as standing on it.
    const bool onWhole = std::abs(mm - whole) * pxPerMm <= 0.5;
    const double base = onWhole ? whole : (dir > 0 ? std::floor(mm) : std::ceil(mm));
    return int(std::lround((base + dir) * pxPerMm));
}

void DesignController::arrowMm(int dx, int dy) {
    const TemplateElement* first = m_tmpl.find(m_handle.Children(0));
    if (!first)
        return;
    const TemplateBox& b = first->box();
    // The step is measured on the first held element only, and the same shift moves all of them,
    // so their layout among themselves is kept.
    const int mx = dx ? mmStep(b.left, dx) - b.left : 0;
    const int my = dy ? mmStep(b.top, dy) - b.top : 0;
    edit(QStringLiteral("微调"), [&](Template&) { m_handle.moveBy(mx, my); });
}

void DesignController::resizeBy(int dw, int dh, bool mm) {
    const std::vector<int> ids = selectedElements();
    const auto step = [mm](int size, int d) {
        if (d == 0)
            return size;
        return std::max(TStretchHandle::kMinSize, mm ? mmStep(size, d) : size + d);
    };
    edit(QStringLiteral("调整大小"), [&](Template& t) {
        for (int id : ids) {
            TemplateElement* e = t.find(id);
            // Grids keep their size, which follows from their columns and rows.
            if (!e || e->grid())
                continue;
            e->box().width = step(e->box().width, dw);
            e->box().height = step(e->box().height, dh);
        }
    });
}

std::vector<int> DesignController::selectedElements() const {
    if (m_selGrid)
        return {m_selGrid};
    return m_handle.children();
}

QPoint DesignController::newElementPosition() const {
    const QSize s = surfaceSize();
    const auto pick = [](int extent) {
        // A surface 800 wide gives x from 10 up to 279; below about 29 px of extent the position
        // is simply 10.
        const int upper = int(std::lround(0.35 * extent));
        return upper > 10 ? int(QRandomGenerator::global()->bounded(10, upper)) : 10;
    };
    return QPoint(pick(s.width()), pick(s.height()));
}

int DesignController::addElement(NewKind kind, const QPoint& at, const QString& picturePath) {
    TemplateElement::Data data;
    switch (kind) {
    case NewKind::Label: {
        TemplateLabel label;
        label.setRect(QRect(at, QSize(150, 20)));
        label.font.name = QStringLiteral("宋体");
        label.font.height = kNewLabelFontHeight;
        // Stored labels always load transparent; a new one already looks as
        // it will after saving, and the form picture stays visible under it.
        label.transparent = true;
        data = label;
        break;
    }
    case NewKind::Barcode: {
        TemplateBarcode barcode;
        barcode.setRect(QRect(at, QSize(200, 75)));
        barcode.type = BarcodeKind::UPC_A;
        barcode.checkChar = true;
        barcode.showCode = true;
        barcode.tallGuardBars = false;
        barcode.font.name = QStringLiteral("宋体");
        barcode.font.height = kNewLabelFontHeight;
        data = barcode;
        break;
    }
    case NewKind::Grid: {
        TemplateGrid grid;
        grid.name = timeName(QStringLiteral("grid_"));
        grid.left = at.x();
        grid.top = at.y();
        grid.font.name = grid.titleFont.name = QStringLiteral("宋体");
        grid.font.height = grid.titleFont.height = -12;
        grid.printGridLine = true;
        // Shown at the size it prints with, not a size no save keeps.
        grid.recomputeSize();
        data = grid;
        break;
    }
    case NewKind::Picture: {
        TemplatePicture picture;
        picture.path = picturePath;
        picture.setRect(QRect(0, 0, 105, 105));
        data = picture;
        break;
    }
    }
    int id = 0;
    // The new id comes out of the edit; when edit throws on too many rows the selection is not
    // touched.
    edit(QStringLiteral("新增"), [&](Template& t) { id = t.add(data); });
    m_handle.Detach();
    // Labels and barcodes are held by the handle; grids and pictures are framed through
    // SelectGrid.
    if (kind == NewKind::Label || kind == NewKind::Barcode) {
        m_selGrid = 0;
        m_handle.Attach(id);
    } else {
        SelectGrid(id);
    }
    changed();
    return id;
}

int DesignController::addItemLabel(const QString& item) {
    TemplateLabel label;
    label.setRect(QRect(newElementPosition(), QSize(150, 20)));
    label.font.name = QStringLiteral("宋体");
    label.font.height = kNewLabelFontHeight;
    label.transparent = true;
    // The formula ties the label to the named item, which removeItemLabel later searches by.
    label.formula = item;
    int id = 0;
    edit(QStringLiteral("新增"), [&](Template& t) { id = t.add(label); });
    m_handle.Detach();
    m_selGrid = 0;
    m_handle.Attach(id);
    return id;
}

int DesignController::removeItemLabel(const QString& item) {
    int id = 0;
    for (const TemplateElement& e : m_tmpl.elements()) {
        // Only the first label with that formula is removed; 0 tells the caller none was found.
        if (e.label() && e.label()->formula == item) {
            id = e.id;
            break;
        }
    }
    if (!id)
        return 0;
    // The copy list could otherwise still name the removed label.
    m_copyList.clear();
    deselectAll();
    edit(QStringLiteral("删除"), [&](Template& t) { t.remove(id); });
    return id;
}

QStringList DesignController::deleteSelection() {
    QStringList formulas;
    const std::vector<int> ids = selectedElements();
    // The removed labels' formulas are returned to the caller.
    for (int id : ids) {
        if (const TemplateElement* e = m_tmpl.find(id); e && e->label())
            formulas << e->label()->formula;
    }
    // Cleared before removing, since the ids it holds may be among those deleted.
    m_copyList.clear();
    m_selGrid = 0;
    m_handle.Detach();
    edit(QStringLiteral("删除"), [&](Template& t) {
        for (int id : ids)
            t.remove(id);
    });
    changed();
    return formulas;
}

bool DesignController::canCopy() const {
    // Several held elements count even when none is a label; copy then keeps only the labels.
    if (m_handle.ChildCount() > 1)
        return true;
    const TemplateElement* e = m_tmpl.find(m_handle.Children(0));
    return e && e->label();
}

void DesignController::copy() {
    if (!canCopy())
        return;
    m_copyList.clear();
    for (int id : m_handle.children()) {
        if (const TemplateElement* e = m_tmpl.find(id); e && e->label())
            m_copyList.push_back(id);
    }
}

void DesignController::paste() {
    if (m_copyList.empty())
        return;
    std::vector<TemplateLabel> copies;
    for (int id : m_copyList) {
        if (const TemplateElement* e = m_tmpl.find(id); e && e->label()) {
            TemplateLabel label = *e->label();
            // Copies are offset from the originals, and the copy list still names the originals,
            // so a second paste lands on the first one's copies.
            label.left += 20;
            label.top += 20;
            // Copies do not follow a grid, even when their originals did.
            label.followGrid = false;
            copies.push_back(label);
        }
    }
    std::vector<int> ids;
    edit(QStringLiteral("粘贴"), [&](Template& t) {
        for (const TemplateLabel& label : copies)
            ids.push_back(t.add(label));
    });
    m_handle.Detach();
    m_selGrid = 0;
    for (int id : ids)
        m_handle.Attach(id);
}
