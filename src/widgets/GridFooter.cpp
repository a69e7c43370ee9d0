#include "waybills/browse/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView* grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    QHeaderView* header = grid->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::setTexts(const QHash<int, QString>& texts) {
    m_texts = texts;
    update();
}

void GridFooter::setFrozenCount(int count) {
    m_frozen = count;
    update();
}

QSize GridFooter::sizeHint() const {
    return {100, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent*) {
    if (!m_grid)
        return;
    QPainter painter(this);
    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    QHeaderView* header = m_grid->horizontalHeader();
    // Columns start where the grid's viewport does, inside its frame and
    // right of the row header.
    const int origin = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        if (header->isSectionHidden(it.key()))
            continue;
        const int x = origin + (header->visualIndex(it.key()) < m_frozen
                                    ? header->sectionPosition(it.key())
                                    : header->sectionViewportPosition(it.key()));
        const QRect cell(x + 3, 1, header->sectionSize(it.key()) - 6, height() - 1);
        painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}
