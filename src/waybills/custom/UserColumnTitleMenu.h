#pragma once

#include "waybills/custom/TfrmCustomField.h"

#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QMenu;
class UserColumnGrid;

// The title menu of the grids of user-defined columns: a click on a title
// offers to add a column, or to redefine or delete the clicked one. A title
// click that ends a column drag (within 100 ms of a move in any of the
// grids) is no request for the menu.
class UserColumnTitleMenu : public QObject {
    Q_OBJECT
public:
    // The fields an expression of the grid's table may use.
    using UsableFields = std::function<QList<TfrmCustomField::UsableField>()>;
    // Opens the definition dialog: table, field (blank for a new one),
    // title and usable fields. The program opens TfrmCustomField modally.
    using Opener = std::function<void(QWidget* parent, const QString& table, const QString& field,
                                      const QString& title,
                                      const QList<TfrmCustomField::UsableField>& usable)>;

    explicit UserColumnTitleMenu(QWidget* window);

    // Gives `grid` the menu for the definitions of `table` under `title`.
    void addGrid(UserColumnGrid* grid, const QString& table, const QString& title,
                 UsableFields usable);
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    QMenu* menuGridCustom() const { return m_menu; }
    // The grid whose title was clicked last.
    UserColumnGrid* TitleGrid() const { return m_titleGrid; }

private:
    struct GridInfo {
        QString table;
        QString title;
        UsableFields usable;
    };
    void gridEhcustomColumnMoved();
    void gridEhcustomTitleClick(UserColumnGrid* grid, int column, const QPoint& globalPos);
    void nAddItemClick(bool redefine);
    void nDelItemClick();

    QWidget* m_window;
    QMenu* m_menu;
    QAction* m_nAddItem;
    QAction* m_nEditItem;
    QAction* m_nDelItem;
    Opener m_opener;
    QHash<UserColumnGrid*, GridInfo> m_grids;
    UserColumnGrid* m_titleGrid = nullptr;
    QString m_clickedField;
    QString m_clickedCaption;
    qint64 LastColumnMoveTick = -1;
};
