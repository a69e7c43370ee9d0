#include "widgets/GridFooter.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A grid of eight wide columns with the footer under it, as the windows
// lay them out.
struct FooterFixture {
    QWidget window;
    QStandardItemModel model{3, 8};
    QTableView* grid = new QTableView(&window);
    GridFooter* footer = new GridFooter(grid, &window);

    FooterFixture() {
        grid->setModel(&model);
        for (int c = 0; c < 8; ++c)
            grid->setColumnWidth(c, 120);
        auto* layout = new QVBoxLayout(&window);
        layout->setSpacing(0);
        layout->addWidget(grid, 1);
        layout->addWidget(footer);
        window.resize(400, 300);
        window.show();
        QApplication::processEvents();
    }

    // Left edge of a column in the footer's coordinates.
    int columnX(int column) const {
        return footer
            ->mapFromGlobal(grid->viewport()->mapToGlobal(
                QPoint(grid->horizontalHeader()->sectionViewportPosition(column), 0)))
            .x();
    }
};

} // namespace

// Each selector stays over its own column when the user widens a column
// before it or scrolls the grid sideways; a hidden column takes its
// selector with it.
TEST(GridFooterTest, SelectorsFollowTheirColumns) {
    FooterFixture f;
    QHash<int, QWidget*> selectors;
    for (int c : {1, 2, 6})
        selectors.insert(c, new QComboBox(f.footer));
    f.footer->setSelectors(selectors);
    QApplication::processEvents();
    const auto expectUnder = [&](int column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(f.footer->selector(column)->x(), f.columnX(column));
        EXPECT_EQ(f.footer->selector(column)->width(), f.grid->columnWidth(column));
    };
    expectUnder(1);
    expectUnder(2);
    f.grid->setColumnWidth(0, 200);
    f.grid->setColumnWidth(2, 90);
    QApplication::processEvents();
    expectUnder(1);
    expectUnder(2);
    f.grid->horizontalScrollBar()->setValue(f.grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    expectUnder(6);
    EXPECT_GT(f.footer->height(), f.footer->selector(6)->height());

    f.grid->setColumnHidden(6, true);
    QApplication::processEvents();
    EXPECT_FALSE(f.footer->selector(6)->isVisible());
}

// New selectors replace the old ones, which go; texts stay by column.
TEST(GridFooterTest, NewSelectorsReplaceTheOld) {
    FooterFixture f;
    QPointer<QWidget> old = new QComboBox(f.footer);
    f.footer->setSelectors({{0, old}});
    f.footer->setText(0, QStringLiteral("12"));
    f.footer->setSelectors({{1, new QComboBox(f.footer)}});
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(f.footer->selector(0), nullptr);
    EXPECT_EQ(f.footer->text(0), QStringLiteral("12"));
}
