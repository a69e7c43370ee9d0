/*
 * A table view over a UserColumnModel that shows only the user-defined columns of a DataSet and
 * keeps each column's position and width by column name. setColumns hides every other field,
 * builds a new model and puts back the remembered or ini-saved layout. rememberLayout and
 * saveLayout keep that layout in m_layout and in the settings file. Widths either stretch
 * (auto-fit) or are set by the user, and they only widen as values grow. The delegate's button
 * signals turn into opening a pick list or emitting editButtonClicked with the column name.
 */
#include "waybills/custom/UserColumnGrid.h"

#include "core/DataSet.h"
#include "core/Settings.h"
#include "waybills/custom/PickListCombo.h"
#include "waybills/custom/UserColumnDelegate.h"
#include "waybills/custom/UserColumnModel.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace {
constexpr int kExtraWidth = 5;
} // namespace

UserColumnGrid::UserColumnGrid(const QString& name, const QString& settingsFile, QWidget* parent)
    : QTableView(parent), m_settingsFile(settingsFile) {
    setObjectName(name);
    m_delegate = new UserColumnDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start editing a cell without a double-click first.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    connect(header, &QHeaderView::sectionMoved, this, &UserColumnGrid::columnMoved);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { emit titleClicked(column, QCursor::pos()); });
    connect(m_delegate, &UserColumnDelegate::dropDownPressed, this, &UserColumnGrid::openPickList);
    connect(m_delegate, &UserColumnDelegate::editButtonPressed, this,
            [this](const QModelIndex& index) {
                // The cell becomes current before editButtonClicked is emitted, so a handler
                // reading the current index sees this cell.
                setCurrentIndex(index);
                if (const WaybillColumns::UserColumn* u = columnAt(index.column()))
                    emit editButtonClicked(u->name);
            });
}

UserColumnGrid::~UserColumnGrid() = default;

const WaybillColumns::UserColumn* UserColumnGrid::columnAt(int column) const {
    return m_model ? m_model->userColumn(column) : nullptr;
}

void UserColumnGrid::setColumns(DataSet* dataSet, const QList<WaybillColumns::UserColumn>& columns,
                                bool fitToContents) {
    // The layout is taken while the old model is still attached, so positions and widths survive
    // swapping the columns.
    rememberLayout();
    m_columns = columns;
    QAbstractItemModel* old = model();
    if (!dataSet || columns.isEmpty()) {
        setModel(nullptr);
        m_model = nullptr;
        // The old model is deleted only after the view has let go of it through setModel.
        delete old;
        return;
    }
    // Every field of the data set is hidden except those named by a user column (ignoring case);
    // calculated columns (fieldType 3) become read-only.
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        DataSet::Field& f = dataSet->field(i);
        f.visible = false;
        for (const WaybillColumns::UserColumn& u : columns)
            if (u.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.visible = true;
                f.displayLabel = u.caption;
                f.readOnly = u.fieldType == 3;
            }
    }
    m_model = new UserColumnModel(dataSet, columns, this);
    setModel(m_model);
    m_model->attachView(this);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                widenToContents(from.column(), to.column());
            });
    // As above, the old model goes only once the new one is set.
    delete old;
    if (fitToContents)
        resizeColumnsToContents();
    restoreLayout();
    widenToContents(0, m_model->columnCount() - 1);
    // Reapplies the resize mode, because the new model's sections start out with the header's
    // defaults.
    setAutoFit(m_autoFit);
}

void UserColumnGrid::rememberLayout() {
    if (!m_model)
        return;
    const QHeaderView* header = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (const WaybillColumns::UserColumn* u = columnAt(c))
            m_layout.insert(u->name.toLower(), {header->visualIndex(c), header->sectionSize(c)});
}

// Saved positions are taken in their saved order, so that columns defined
// since keep their place at the end.
void UserColumnGrid::restoreLayout() {
    if (!m_model)
        return;
    QHeaderView* header = horizontalHeader();
    QList<QPair<int, int>> wanted; // saved visual index, model column
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const WaybillColumns::UserColumn* u = columnAt(c);
        if (!u)
            continue;
        // A layout remembered in this session wins over the ini file. An ini entry that is not
        // exactly "index,width" in integers is ignored.
        QPair<int, int> saved = m_layout.value(u->name.toLower(), {-1, 0});
        if (saved.first < 0) {
            const QStringList parts =
                ReadIniString(m_settingsFile, objectName(), u->name).split(u',');
            bool okIndex = false, okWidth = false;
            if (parts.size() == 2) {
                saved = {parts.at(0).toInt(&okIndex), parts.at(1).toInt(&okWidth)};
                if (!okIndex || !okWidth)
                    saved = {-1, 0};
                else
                    m_layout.insert(u->name.toLower(), saved);
            }
        }
        if (saved.first >= 0) {
            wanted.append({saved.first, c});
            // A saved width of 0 or less keeps the current width and only restores the position.
            if (saved.second > 0)
                header->resizeSection(c, saved.second);
        }
    }
    // Sorted by saved visual index, and each column is then moved to slot 0, 1, 2… in turn. For
    // example, with A saved at 2, B without a saved layout and C saved at 0, C goes to 0 and A to
    // 1, and B ends up after them.
    std::sort(wanted.begin(), wanted.end());
    for (int i = 0; i < wanted.size(); ++i)
        header->moveSection(header->visualIndex(wanted.at(i).second), i);
}

void UserColumnGrid::saveLayout() {
    rememberLayout();
    QStringList keys, values;
    for (auto it = m_layout.cbegin(); it != m_layout.cend(); ++it) {
        keys << it.key();
        values << QStringLiteral("%1,%2").arg(it.value().first).arg(it.value().second);
    }
    // Columns no longer shown still have their entries in m_layout, so their saved layout is
    // written back as well.
    if (!keys.isEmpty())
        WriteIniStrings(m_settingsFile, objectName(), keys, values);
}

void UserColumnGrid::refreshWidths() {
    if (!m_model)
        return;
    const QFontMetrics titles(horizontalHeader()->font());
    const QFontMetrics cells(font());
    // Widths come from the titles and the current record's values only; with no current record
    // (row < 0) only the titles count.
    const int row = m_model->dataSet()->recNo();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int title =
            titles.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        const int value = row < 0
                              ? 0
                              : cells.horizontalAdvance(m_model->index(row, c).data().toString()) +
                                    UserColumnDelegate::buttonWidth(m_model, c);
        // Each visible column gets the larger of title and value width plus 5 pixels.
        setColumnWidth(c, qMax(title, value) + kExtraWidth);
    }
}

// A value typed wider than its column widens the column (never narrows it,
// so the widths the user set stay), and no column is narrower than its title.
void UserColumnGrid::widenToContents(int first, int last) {
    // In auto-fit the header stretches the sections, so widths set here would have no effect.
    if (m_autoFit)
        return;
    QHeaderView* header = horizontalHeader();
    for (int c = qMax(0, first); c <= last && c < header->count(); ++c) {
        if (isColumnHidden(c))
            continue;
        // sectionSizeHint is the title's width, so a column never stays narrower than its title.
        const int wanted = qMax(sizeHintForColumn(c), header->sectionSizeHint(c));
        if (header->sectionSize(c) < wanted)
            header->resizeSection(c, wanted);
    }
}

void UserColumnGrid::fitWidths() {
    // Auto-fit is turned off first; in Stretch mode the header would override the fitted widths.
    setAutoFit(false);
    resizeColumnsToContents();
}

void UserColumnGrid::setAutoFit(bool on) {
    m_autoFit = on;
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void UserColumnGrid::commitEdit() {
    // Writes the value of the open cell editor, if any, into the model and closes it, as leaving
    // the cell would.
    QWidget* editor = m_delegate->openEditor();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The lines are read afresh under an open cell editor whenever the waybill
// moves; the editor goes, and the keyboard focus must not go with it: in
// the main window's frame a window whose focus is nowhere gets no keys, not
// even its shortcuts. The grid keeps the focus instead.
void UserColumnGrid::reset() {
    const QWidget* focus = QApplication::focusWidget();
    const bool editorHadFocus = focus && viewport()->isAncestorOf(focus);
    // Focus is tested before the reset, because the reset deletes the editor that held it.
    QTableView::reset();
    if (editorHadFocus && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void UserColumnGrid::mousePressEvent(QMouseEvent* event) {
    // With no model there are no cells. The press takes focus and emits titleClicked with column
    // -1 at the global mouse position.
    if (!m_model) {
        setFocus(Qt::MouseFocusReason);
        emit titleClicked(-1, event->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(event);
}

void UserColumnGrid::openPickList(const QModelIndex& index) {
    setCurrentIndex(index);
    edit(index);
    // indexWidget returns the editor that edit() opened. For a read-only cell no combo opens, so
    // nothing pops up.
    if (auto* combo = qobject_cast<PickListCombo*>(indexWidget(index)))
        combo->showPopup();
}
