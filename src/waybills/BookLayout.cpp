/*
 * Assembles a book window in call order. The constructor installs a vertical layout on the window,
 * and the top row is its first entry. Buttons join the top row, and addNavigator appends the
 * navigator followed by a stretch, so buttons added after it sit at the right end of the row.
 * Notes and grids stack below in the order they are added.
 */
#include "waybills/BookLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

BookLayout::BookLayout(QWidget* window)
    : m_window(window), m_column(new QVBoxLayout(window)), m_top(new QHBoxLayout()) {
    m_column->addLayout(m_top);
}

QPushButton* BookLayout::addButton(const char* name, const QString& text) {
    auto* b = new QPushButton(text, m_window);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so focusing a top-row button does not make it the target of Enter.
    b->setAutoDefault(false);
    m_top->addWidget(b);
    return b;
}

void BookLayout::addNavigator(DataSet* data, const QList<DataNavigator::Button>& buttons) {
    m_top->addWidget(new DataNavigator(data, buttons, m_window));
    m_top->addStretch(1);
}

QLabel* BookLayout::addNote(const QString& text) {
    auto* note = new QLabel(text, m_window);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    m_column->addWidget(note);
    return note;
}

BookGrid* BookLayout::addGrid(DataSet* data, const char* name,
                              const QList<BookGrid::Column>& columns, QBoxLayout* into) {
    auto* grid = new BookGrid(data, columns, m_window);
    grid->setObjectName(QString::fromLatin1(name));
    QBoxLayout* target = into ? into : m_column;
    // A stretch factor of 1 gives the grid the spare height, and its footer line sits directly
    // under it.
    target->addWidget(grid, 1);
    target->addWidget(grid->footer());
    return grid;
}

void BookLayout::addMenu(BookGrid* grid, const QList<QAction*>& actions,
                         const std::function<void()>& prepare) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid,
                     [grid, actions, prepare](const QPoint& at) {
                         // prepare runs before each showing, so the entries' enabled states
                         // reflect the moment of the click. The actions are shared, not copied.
                         prepare();
                         QMenu menu(grid->window());
                         menu.addActions(actions);
                         menu.exec(grid->viewport()->mapToGlobal(at));
                     });
}

void BookLayout::showDefaultFlag(DataSet& data) {
    if (DataSet::Field* f = data.findField(QStringLiteral("isDefault"))) {
        f->readOnly = true;
        // Only the value 1 reads "是". Any other value, including an empty one, reads "否".
        f->onGetText = [](const QVariant& v) {
            return v.toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
        };
    }
}
