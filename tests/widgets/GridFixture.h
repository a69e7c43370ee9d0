#pragma once

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>

// A grid as the list windows show one: Chinese titles and text, numbers, a
// hidden column and a column moved by the user, more rows than fit on
// screen.
struct GridFixture {
    static constexpr int Rows = 60;
    QStandardItemModel model{Rows, 4};
    QTableView view;

    static QString name(int r) { return QStringLiteral("收件人%1号").arg(r); }
    static QString city(int r) {
        return r % 2 ? QStringLiteral("上海, \"浦东\"") : QStringLiteral("北京");
    }

    GridFixture() {
        model.setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("内部编号"),
                                         QStringLiteral("件数"), QStringLiteral("城市")});
        for (int r = 0; r < Rows; ++r) {
            model.setItem(r, 0, new QStandardItem(name(r)));
            model.setItem(r, 1, new QStandardItem(QStringLiteral("secret%1").arg(r)));
            auto* count = new QStandardItem;
            count->setData(r * 3, Qt::DisplayRole);
            model.setItem(r, 2, count);
            model.setItem(r, 3, new QStandardItem(city(r)));
        }
        view.setModel(&model);
        view.setColumnHidden(1, true);
        // Shown order: 城市, 姓名, 件数.
        view.horizontalHeader()->moveSection(3, 0);
        view.resize(300, 120);
    }
    static QStringList titles() {
        return {QStringLiteral("城市"), QStringLiteral("姓名"), QStringLiteral("件数")};
    }
    static QStringList row(int r) { return {city(r), name(r), QString::number(r * 3)}; }
};
