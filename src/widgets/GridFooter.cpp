/*
 * Paints a text under chosen grid columns and places selector widgets so that each stays over its
 * column. Every placement goes through columnSpan, which turns a model column into a left edge and
 * width in footer coordinates from the header's section geometry. Header resizes, moves, geometry
 * changes and horizontal scrolling all re-place the selectors and repaint. Texts and selectors are
 * keyed by logical column. A hidden column gets an invalid span, which hides its selector and
 * skips its text.
 */
#include "widgets/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView* grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(true);
    QPalette p = palette();
    // Tooltip colours give the footer a background of its own under the grid.
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    QHeaderView* header = grid->horizontalHeader();
    const auto follow = [this] {
        placeSelectors();
        update();
    };
    connect(header, &QHeaderView::sectionResized, this, follow);
    connect(header, &QHeaderView::sectionMoved, this, follow);
    connect(header, &QHeaderView::geometriesChanged, this, follow);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
}

void GridFooter::setTexts(const QHash<int, QString>& texts) {
    m_texts = texts;
    update();
}

void GridFooter::setText(int column, const QString& text) {
    m_texts.insert(column, text);
    update();
}

void GridFooter::setFrozenCount(int count) {
    m_frozen = count;
    placeSelectors();
    update();
}

void GridFooter::setSelectors(const QHash<int, QWidget*>& selectors) {
    // Selectors that are not passed again are deleted, while widgets that appear in the new set
    // are kept and only re-parented.
    for (QWidget* w : std::as_const(m_selectors))
        if (!selectors.values().contains(w))
            delete w;
    m_selectors = selectors;
    for (QWidget* w : std::as_const(m_selectors))
        w->setParent(this);
    // The size hint depends on the selector height, so the layout is told to ask again before the
    // selectors are placed.
    updateGeometry();
    placeSelectors();
    for (QWidget* w : std::as_const(m_selectors))
        w->show();
    update();
}

int GridFooter::selectorHeight() const {
    int height = 0;
    for (const QWidget* w : m_selectors)
        height = std::max(height, w->sizeHint().height());
    return height;
}

QSize GridFooter::sizeHint() const {
    // Example: selectors 24 px high and a 16 px font give a height of 24 + 16 + 8 = 48.
    return {100, selectorHeight() + fontMetrics().height() + 8};
}

QRect GridFooter::columnSpan(int column) const {
    QHeaderView* header = m_grid->horizontalHeader();
    if (header->isSectionHidden(column))
        return {};
    // Columns start where the grid's viewport does, inside its frame and
    // right of the row header.
    const int origin = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
    const int x =
        origin + (header->visualIndex(column) < m_frozen ? header->sectionPosition(column)
                                                         : header->sectionViewportPosition(column));
    // A hidden column returns a default QRect, which is invalid; callers use that to hide or skip
    // it.
    return {x, 0, header->sectionSize(column), height()};
}

void GridFooter::placeSelectors() {
    if (!m_grid)
        return;
    const int height = selectorHeight();
    for (auto it = m_selectors.constBegin(); it != m_selectors.constEnd(); ++it) {
        const QRect span = columnSpan(it.key());
        it.value()->setVisible(span.isValid());
        if (span.isValid())
            it.value()->setGeometry(span.x(), 1, span.width(), height);
    }
}

void GridFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSelectors();
}

void GridFooter::paintEvent(QPaintEvent*) {
    if (!m_grid)
        return;
    QPainter painter(this);
    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    // With selectors present, the texts are drawn below them rather than under them.
    const int top = m_selectors.isEmpty() ? 1 : selectorHeight() + 1;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        const QRect span = columnSpan(it.key());
        if (!span.isValid())
            continue;
        // The cell is inset 3 px on each side so that right-aligned figures do not touch the
        // column borders.
        const QRect cell(span.x() + 3, top, span.width() - 6, height() - top);
        painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}
