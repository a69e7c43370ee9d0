#pragma once

#include <QObject>

class GoodsDetailMenu;
class GoodsLines;
class QLabel;
class QWidget;
class UserColumnGrid;
class UserColumnTitleMenu;
class WaybillEditor;

// The two grids of user-defined columns on the waybill window's entry page,
// wired to the editor: the one-row grid of the waybill's own user-defined
// columns and the grid of its goods lines, with their title menu, the
// option choices and the lines' context menu.
class UserColumnGrids : public QObject {
    Q_OBJECT
public:
    // `window` owns the dialogs and holds the settings file of the layouts.
    UserColumnGrids(WaybillEditor& editor, QWidget* window, const QString& settingsFile);
    ~UserColumnGrids() override;

    // The grids, to be put into the window's layout.
    UserColumnGrid* gridEhcustom() const { return m_gridEhcustom; }
    UserColumnGrid* gridEhDetail() const { return m_gridEhDetail; }
    // The count of goods lines shown under their grid.
    QLabel* detailFooter() const { return m_footer; }
    GoodsLines& lines() { return *m_lines; }
    UserColumnTitleMenu* titleMenu() const { return m_titleMenu; }
    GoodsDetailMenu* detailMenu() const { return m_detailMenu; }

    // Builds the columns of the waybill's grid (whenever the browse list
    // opens) and refreshes its widths.
    void buildItemColumns();
    // Widths of the waybill's grid for the waybill shown, while it is not
    // being edited.
    void refreshItemWidths();
    // Hands the values still in the grids' cell editors to the data sets.
    void commitEdits();
    // Writes both grids' column layouts (when the window goes).
    void saveLayouts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detailRebuilt();
    void gridEhcustomEditButtonClick(const QString& fieldName);
    void gridEhDetailEditButtonClick(const QString& fieldName);

    WaybillEditor& m_editor;
    QWidget* m_window;
    GoodsLines* m_lines;
    UserColumnGrid* m_gridEhcustom;
    UserColumnGrid* m_gridEhDetail;
    QLabel* m_footer;
    UserColumnTitleMenu* m_titleMenu;
    GoodsDetailMenu* m_detailMenu;
    bool m_itemBuilt = false;
};
