/*
 * Keeps the goods lines of the editor's waybill in a cached data set over expressDetail and binds
 * them to the editor. The constructor wires the data set's hooks and the editor's moved signal;
 * each move outside a line change calls rebuild, which re-reads the line column definitions and
 * reopens the lines of the current waybill. Starting to add or change a line first puts the editor
 * into edit state, and posting a line stamps the waybill's ListID and strips line breaks from its
 * text columns. copyAndNew writes its copy straight to the table, outside the cache.
 */
#include "waybills/logic/GoodsLines.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "waybills/logic/OptionTable.h"
#include "waybills/logic/WaybillEditor.h"

#include <algorithm>

namespace {

const QString kTable = QStringLiteral("expressDetail");

// Case-insensitive, so "id", "Id" and "ID" all match the key column.
bool isName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

GoodsLines::GoodsLines(WaybillEditor& editor, QObject* parent) : QObject(parent), m_editor(editor) {
    m_detail.setTableName(kTable);
    m_detail.setKeyField(QStringLiteral("ID"));
    m_detail.setCachedUpdates(true);
    // A new line and an edited line both go through qryDetailBeforeEdit, so either one starts the
    // waybill's edit.
    m_detail.onNewRecord = [this](DataSet&) { qryDetailNewRecord(); };
    m_detail.beforeEdit = [this](DataSet&) { qryDetailBeforeEdit(); };
    m_detail.beforePost = [this](DataSet&) { qryDetailBeforePost(); };
    m_editor.setDetail(&m_detail);
    // ensureEditing can make the editor move; re-reading then would close the data set holding the
    // line being changed, so moves are ignored while m_changingLine is set.
    connect(&m_editor, &WaybillEditor::moved, this, [this] {
        if (!m_changingLine)
            rebuild();
    });
}

GoodsLines::~GoodsLines() = default;

void GoodsLines::rebuild() {
    m_columns = WaybillColumns::detailColumns();
    // detailColumns comes in stored order; sorting makes columns() ordered by column name.
    std::sort(m_columns.begin(), m_columns.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    // A waybill being inserted, or no row at all, has no stored ID, so the lines are read for
    // ListID -1, the ID StagedWaybill::store treats as a new waybill.
    const bool fresh = m_editor.isInserting() || !m_editor.holdsRow();
    readLines(m_detail, m_columns, fresh ? -1 : m_editor.qryEdit().value("ID").toInt());
    emit rebuilt();
}

void GoodsLines::readLines(DataSet& lines, const QList<WaybillColumns::UserColumn>& columns,
                           const QVariant& listId) {
    lines.close();
    // Left closed, hasLines is false and takeOption does nothing.
    if (columns.isEmpty())
        return;
    lines.setSql(QStringLiteral("select * from expressDetail where ListID=? order by ID"),
                 {listId});
    lines.open();
    // Print templates and exports know a line's values by their captions.
    for (const WaybillColumns::UserColumn& u : columns)
        if (DataSet::Field* f = lines.findField(u.name))
            f->displayLabel = u.caption;
}

// A line change is a change of the waybill: it is stored only with it.
void GoodsLines::qryDetailNewRecord() {
    qryDetailBeforeEdit();
}

void GoodsLines::qryDetailBeforeEdit() {
    // Already editing: nothing to bring about, and no move is expected.
    if (m_editor.isEditing())
        return;
    m_changingLine = true;
    try {
        m_editor.ensureEditing();
    } catch (...) {
        m_changingLine = false;
        throw;
    }
    m_changingLine = false;
}

void GoodsLines::qryDetailBeforePost() {
    // For a new waybill this value is later rewritten by StagedWaybill with the ID its insert
    // returns.
    m_detail.setValue(QStringLiteral("ListID"), m_editor.listId());
    // Only varchar and memo columns are cleaned, and a value is written back only when something
    // was removed, e.g. "a\r\nb" becomes "ab"; null values stay null.
    for (const WaybillColumns::UserColumn& u : std::as_const(m_columns)) {
        if (!u.isText())
            continue;
        const QVariant v = m_detail.value(u.name);
        if (v.isNull())
            continue;
        QString text = v.toString();
        text.remove(u'\r').remove(u'\n');
        if (text != v.toString())
            m_detail.setValue(u.name, text);
    }
}

bool GoodsLines::removeLine() {
    if (!hasLines())
        return false;
    if (!Prompter::current().ask(QStringLiteral("确实要删除该条记录吗？"), QStringLiteral("询问")))
        return false;
    // The removal is cached as a change of the waybill, like any other line change.
    m_editor.ensureEditing();
    m_detail.remove();
    return true;
}

void GoodsLines::copyAndNew() {
    if (!hasLines())
        return;
    // Posting first puts the current line's pending edits into the values copied.
    m_detail.post();
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_detail.fieldCount(); ++i) {
        const QString name = m_detail.field(i).name;
        if (isName(name, "ID"))
            continue;
        names << name;
        values << m_detail.value(name);
    }
    // One mark per name, so three fields give "insert into expressDetail(a,b,c)values(?,?,?)".
    QStringList marks(names.size(), QStringLiteral("?"));
    const QVariant id =
        ExecInsertSQL(QStringLiteral("insert into expressDetail(") + names.join(u',') +
                          QStringLiteral(")values(") + marks.join(u',') + u')',
                      values);
    // The row follows field order, with the ID returned by the insert in the ID position.
    QVariantList row;
    for (int i = 0; i < m_detail.fieldCount(); ++i)
        row << (isName(m_detail.field(i).name, "ID") ? id : m_detail.value(m_detail.field(i).name));
    m_detail.appendStoredRow(row);
}

void GoodsLines::takeOption(const QString& column, int id) {
    if (id <= 0 || !m_detail.isActive())
        return;
    // The column's name doubles as the name of its option table.
    const QVariant name = OptionTable::nameOf(column, id);
    if (name.isNull())
        return;
    // With no line yet, one is appended so there is a line to write into.
    if (m_detail.isEmpty())
        m_detail.append();
    m_detail.setValue(column, name);
}
