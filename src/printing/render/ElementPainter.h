#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <memory>

class GridLayout;
class QPainter;
struct TemplateBox;
struct TemplateLabel;
struct TemplateGrid;
struct TemplateBarcode;

// How template pixels land on a device: a position p prints at
// round(p × scale) + origin, a right or bottom edge e at
// round((e − 1) × scale) + origin.
struct DeviceMapping {
    double scaleX = 1;
    double scaleY = 1;
    int originX = 0;
    int originY = 0;
    int lineWidth = 1;

    int x(double p) const;
    int y(double p) const;
    int rightEdge(double e) const;
    int bottomEdge(double e) const;
    // The element's rectangle on the device (edges inclusive).
    QRect rect(const TemplateBox& box) const;
};

// Draws template elements onto a device through a mapping. Printing, the
// preview and the designer's canvas share it so they agree to the pixel.
class ElementPainter {
public:
    ElementPainter(QPainter& painter, const DeviceMapping& mapping);

    // The designer's canvas: label texts in grey, every side of a label
    // outlined (printing sides solid black, the others blue dash-dot-dot),
    // and a grid's lines shown dotted grey when they do not print, so an
    // element can be found and placed even where nothing of it prints.
    void setDesignMode(bool on) { m_design = on; }
    bool designMode() const { return m_design; }

    // A rectangle shrunk by the padding every printed text, barcode or
    // picture keeps from its frame: 5/1200 inch left and right, 1/1200 inch
    // at top and bottom, in the mapping's device pixels.
    QRectF padded(const QRect& rect) const;

    // Label: fill (when not transparent) and the chosen border lines.
    void labelFrame(const TemplateLabel& label, const QRect& rect);
    // Label text: prefix + value + suffix, or with `dataOnly` the value
    // alone where it would stand after the prefix.
    void labelText(const TemplateLabel& label, const QRect& rect, const QString& value,
                   bool dataOnly);
    // A picture stretched into the padded rectangle.
    void picture(const QRect& rect, const QImage& image);

    // Number of column sets of the grid (at least 1).
    static int columnSets(const TemplateGrid& grid);
    // The rectangle of a body cell: column `column` of set `set`, body row
    // `row` (from 1), before padding.
    QRect gridCell(const TemplateGrid& grid, int column, int set, int row) const;
    // The cell text, word-wrapped, vertically centred, in the body font.
    void gridCellText(const TemplateGrid& grid, int column, const QRect& cell, const QString& text);
    // Titles of every column set and, when the grid prints its lines, the
    // frame, group lines, row lines and column lines for `bodyRows` rows.
    void gridFrame(const TemplateGrid& grid, int bodyRows);
    // Device y of the bottom of body row `row` (0: the bottom of the titles).
    int gridRowBottom(const TemplateGrid& grid, int row) const;

    // The barcode painted into its padded rectangle; returns the code used.
    QString barcode(const TemplateBarcode& barcode, const QRect& rect, const QString& data);

private:
    void line(int x1, int y1, int x2, int y2);
    // The device rectangle of a span of template coordinates.
    QRect span(double left, double right, double top, double bottom) const;
    // The layout of `grid`, worked out on first use by this painter.
    const GridLayout& layout(const TemplateGrid& grid) const;
    void gridTitles(const TemplateGrid& grid);
    void gridLines(const TemplateGrid& grid, int bodyRows);
    void labelOutline(const TemplateLabel& label, const QRect& rect);
    void title(const QRect& cell, int align, const QString& text);

    QPainter& m_painter;
    DeviceMapping m_map;
    bool m_design = false;
    mutable const TemplateGrid* m_layoutGrid = nullptr;
    mutable std::shared_ptr<const GridLayout> m_layout;
};
