#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class UserColumnModel;

// Cells of user-defined columns by input kind: a pick list shows its
// drop-down button and edits in a PickListCombo; a data-window column shows
// an ellipsis button that asks for the option window; other kinds edit as
// text (calculated ones not at all, the model makes them read-only).
class UserColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit UserColumnDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

    // The cell editor open now, if any (a grid edits one cell at a time).
    QWidget* openEditor() const { return m_open; }

    // The button at the right of a cell of a pick-list or data-window column.
    static QRect buttonRect(const QRect& cell);
    // The width the button adds to a cell of model column `column` (0 for
    // columns without one).
    static int buttonWidth(const QAbstractItemModel* model, int column);

signals:
    // The drop-down button of a pick-list cell was pressed.
    void dropDownPressed(const QModelIndex& index);
    // The ellipsis button of a data-window cell was pressed.
    void editButtonPressed(const QModelIndex& index);

private:
    static int kindOf(const QAbstractItemModel* model, int column);

    mutable QPointer<QWidget> m_open;
};
