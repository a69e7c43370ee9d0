#pragma once

#include "exchange/import/ImportMapping.h"
#include "widgets/TfrmBase.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class SheetReader;
class SheetTableModel;

// "导入数据": brings waybills from an Excel, Access or Paradox file into
// the waybill table. The user opens a file, picks a sheet, thins or edits
// its rows in the grid (the file is never touched), maps the standard items
// to column numbers and imports.
class TfrmImp : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmImp(ImportMapping::Kind kind, QWidget* parent = nullptr);
    ~TfrmImp() override;

    static QString Caption(ImportMapping::Kind kind);
    static QString FileFilter(ImportMapping::Kind kind);

    void btnOpenClick();
    // Reads the sheet of that row of listBoxTab into the grid.
    void listBoxTabDblClick(int row);
    void btnImpClick();
    void nDeleteRowClick();
    void nBestFitClick();
    void nAutoFitClick(bool on);
    void nSetColumnClick(const QString& item);
    // Takes the current row out of the import, or back in.
    void nSkipRowClick();

    // The mapping as the list shows it.
    ImportMapping Mapping() const;

    QTableWidget* valList;
    QCheckBox* chkDefaultSender;
    QListWidget* listBoxTab;
    QTableView* grid;
    QLabel* lblCount;
    QLabel* lblTitles; // says where the mapping shown came from
    QPushButton* btnOpen;
    QPushButton* btnImp;
    QPushButton* btnClose;
    QMenu* popGrid;
    QAction* nDeleteRow;
    QAction* nBestFit;
    QAction* nAutoFit;
    QAction* nSkipRow;
    QMenu* nSetColumn;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMapping();
    void buildGridMenu();
    void layOut(QLabel* help);
    void fillMapping(const ImportMapping& mapping);
    void closeSheet();
    void updateRowState();
    void fitColumns();
    void mapFromTitles();

    ImportMapping::Kind m_kind;
    std::unique_ptr<SheetReader> m_reader;
    SheetTableModel* m_model;
    // The titles of the sheet shown, empty when it has none: a sheet with
    // titles has its mapping by its layout, the others share the mapping
    // of the kind, kept here meanwhile.
    QStringList m_layout;
    ImportMapping m_plainMapping;
};
