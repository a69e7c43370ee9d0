#pragma once

#include "core/DataSet.h"
#include "waybills/logic/WaybillColumns.h"

#include <QObject>

class WaybillEditor;

// The goods lines of the waybill in the editor (expressDetail), without any
// widget. Added, changed and deleted lines stay in a cache until the
// waybill is saved, and are dropped when it is cancelled; the editor does
// both. The lines follow the editor: every move re-reads the definitions
// and the lines of the waybill shown.
class GoodsLines : public QObject {
    Q_OBJECT
public:
    explicit GoodsLines(WaybillEditor& editor, QObject* parent = nullptr);
    ~GoodsLines() override;

    DataSet& qryDetail() { return m_detail; }
    // The user-defined line columns that exist, ordered by column name.
    const QList<WaybillColumns::UserColumn>& columns() const { return m_columns; }
    bool hasLines() const { return m_detail.isActive() && !m_detail.isEmpty(); }

    // Re-reads the definitions and the lines of the waybill in the editor.
    // Without definitions the lines are closed.
    void rebuild();

    // Opens `lines` on the goods lines of the waybill `listId` (an ID of
    // expressList), their user-defined `columns` labelled by caption, as
    // print templates and exports know them; closes it when there are no
    // columns.
    static void readLines(DataSet& lines, const QList<WaybillColumns::UserColumn>& columns,
                          const QVariant& listId);

    // "删除": asks, then drops the current line from the cache; false when
    // declined or there is no line.
    bool removeLine();
    // "以此条记录复制新增": stores a copy of the current line at once and
    // makes it current. The other lines keep their unsaved changes.
    void copyAndNew();
    // Writes the option of row `id` into the current line's column; an id of
    // 0 or less changes nothing.
    void takeOption(const QString& column, int id);

signals:
    // The lines were re-read; the columns may have changed.
    void rebuilt();

private:
    void qryDetailNewRecord();
    void qryDetailBeforeEdit();
    void qryDetailBeforePost();

    WaybillEditor& m_editor;
    DataSet m_detail;
    QList<WaybillColumns::UserColumn> m_columns;
    // While a line change brings the editor into edit state, the editor's
    // move must not re-read the lines being changed.
    bool m_changingLine = false;
};
