#pragma once

#include "designer/TStretchHandle.h"
#include "printing/template/Template.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

// Everything the designer does to a template that a test can reach without a
// window: selection, hit testing, handle and grid drags, the selection band,
// nudges, alignment, distribution, copy and paste, adding and deleting
// elements. Every change goes through the undo stack; the stack's clean
// state is the saved state, so "modified" follows undo and redo.
// Points are template pixels on the surface.
class DesignController {
public:
    enum class GridDrag { None = 0, MoveResize = 1, Column = 2 };
    // Zones of the grid along one axis: 0 left or top, 1 middle, 2 right or bottom.
    struct GridZone {
        int x = 1;
        int y = 1;
    };

    DesignController();

    Template& tmpl() { return m_tmpl; }
    const Template& tmpl() const { return m_tmpl; }
    // Replaces the template (after a load): clears selection and history.
    void setTemplate(Template t);
    QUndoStack& undoStack() { return m_undo; }
    bool modified() const { return !m_undo.isClean(); }
    // The template as it now stands is the saved one.
    void markSaved();

    TStretchHandle& handle() { return m_handle; }
    const TStretchHandle& handle() const { return m_handle; }
    // The grid (or a just-created picture) selected with the red frame.
    int selGrid() const { return m_selGrid; }
    void SelectGrid(int id);
    // Clears every selection (Esc).
    void deselectAll();
    bool hasSelection() const { return m_selGrid != 0 || !m_handle.empty(); }
    // The framed grid or the handle's elements, in selection order.
    std::vector<int> selectedElements() const;
    // The element the tools act on: the framed one or the handle's first.
    int currentElement() const;
    // Paper size in template pixels; the handle keeps the pointer inside the
    // surface, which grows to hold elements beyond the paper.
    void setPaperSize(const QSize& size);
    QSize paperSize() const { return m_paper; }
    QSize surfaceSize() const;
    // Whether the element reaches past the paper, where printing cuts it.
    bool offPaper(const TemplateElement& e) const;

    // The element drawn on top at `p`, 0 when none.
    int elementAt(const QPoint& p) const;

    // Shift or Ctrl held: the element under `p` joins the selection or
    // leaves it, and a band adds to it.
    void mouseDown(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Adds the element to the selection or takes it out; any kind can join.
    void toggleSelected(int id);
    // Ctrl+A: every element, of every kind.
    void selectAll();
    void mouseMove(const QPoint& p, bool leftDown);
    void mouseUp(const QPoint& p);
    // The cursor a press at `p` would use.
    Qt::CursorShape cursorAt(const QPoint& p) const;
    // The band being drawn, for painting.
    std::optional<QRect> band() const;
    GridDrag gridDrag() const { return m_gridDrag; }

    // Zone of the grid under `p` and whether it lies on a column border of
    // the header; nullopt when `p` is outside the grid grown by 3 pixels.
    struct GridHit {
        GridDrag drag = GridDrag::None;
        GridZone zone;
        int column = -1;
    };
    static GridHit hitTestGrid(const TemplateGrid& grid, const QPoint& p, bool forCursor = false);
    // Labels whose rectangle meets the ellipse inscribed in `band`.
    static std::vector<int> labelsInBand(const Template& t, const QRect& band);

    // Moves the selection, or every element when nothing is selected.
    void nudge(int dx, int dy);
    // Arrow keys: the handle's elements by one pixel.
    void arrow(int dx, int dy);
    // Shift+arrows: the selection to the next whole millimetre that way.
    void arrowMm(int dx, int dy);
    // Ctrl+arrows: each element's width and height by one pixel, or with
    // `mm` to its next whole millimetre; grids keep the size their columns
    // and rows give them.
    void resizeBy(int dw, int dh, bool mm = false);
    // The pixel of the next whole millimetre from `px` in direction `dir`
    // (+1 or -1): steps from a whole millimetre land on whole millimetres,
    // so repeated steps never drift.
    static int mmStep(int px, int dir);

    enum class NewKind { Label = 0, Barcode = 1, Grid = 2, Picture = 3 };
    // Adds an element at (left, top) (a picture takes its file and the
    // corner); returns its id.
    int addElement(NewKind kind, const QPoint& at, const QString& picturePath = QString());
    // Random position of a new element: 10 up to 35 % of the surface.
    QPoint newElementPosition() const;
    // A printable item ticked: a new label showing it; unticked: the first
    // label with that formula goes. Returns the label's id, 0 when none.
    int addItemLabel(const QString& item);
    int removeItemLabel(const QString& item);
    // Deletes the selection; returns the formulas of the deleted labels.
    QStringList deleteSelection();

    bool canCopy() const;
    void copy();
    bool canPaste() const { return !m_copyList.empty(); }
    void paste();

    // Alignment: horizontal 0 none, 1 left, 2 right, 3 spread; vertical 0
    // none, 1 top, 2 bottom, 3 spread.
    void align(int horizontal, int vertical);
    // Distribution: join 0 none, 1 side by side, 2 stacked; height and
    // width 0 unchanged, 1 smallest, 2 largest.
    void distribute(int join, int height, int width);
    // The tool bar's alignment to the first selected element.
    enum class Edge { Left, Right, Top, Bottom, HCenter, VCenter };
    void alignTo(Edge edge);
    // Width, height or both as the first selected element's.
    void sameSize(bool width, bool height);
    // Equal gaps between the elements, the outer two staying where they are.
    void spaceEvenly(Qt::Orientation orientation);
    // The selection as a whole centred on the paper.
    void centreOnPage(Qt::Orientations orientations);

    // Parallel lists sorted by value; equal values keep their order.
    static void SortByValue(const std::vector<int>& values, const std::vector<int>& elements,
                            std::vector<int>& sortedElements, std::vector<int>& sortedValues);

    // Runs `change` on the template as one undo step named `text`; nothing
    // is recorded when the template stays the same.
    void edit(const QString& text, const std::function<void(Template&)>& change);

    // Called after every change of the template or the selection.
    std::function<void()> onChanged;

private:
    friend class TemplateSnapshot;
    void restore(const Template& t);
    void changed();
    void beginDrag();
    void endDrag(const QString& text);
    void gridMove(const QPoint& p);
    void columnDrag(const QPoint& p);
    TemplateGrid* selectedGrid();

    Template m_tmpl;
    QUndoStack m_undo;
    TStretchHandle m_handle;
    int m_selGrid = 0;
    QSize m_paper = QSize(794, 1123);
    std::vector<int> m_copyList;

    GridDrag m_gridDrag = GridDrag::None;
    GridZone m_zone;
    int m_dragColumn = -1;
    QPoint m_lastPt;
    std::optional<Template> m_dragStart;

    bool m_banding = false;
    QPoint m_bandStart, m_bandEnd;
};
