/*
 * Keeps one widget and one DataSet field showing the same value in both directions. refresh copies
 * the field's value into the widget and makes it read-only or disabled when the field cannot be
 * edited. write copies the widget's value back with setValue and then emits edited. Line edits,
 * plain text edits, combo boxes and date edits are handled. The flags m_updating and m_writing
 * stop each direction from triggering the other, while m_suspended and m_itemsChanging pause both.
 */
#include "widgets/FieldBinder.h"

#include "core/DataSet.h"
#include "core/ValueText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Date and date-time values are used directly. Text is trimmed, and the part before the first
// space is parsed as zero-padded y-M-d, then unpadded, so a one-digit month with a time after it
// still works. Anything else gives an invalid date.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString text = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d"}) {
        const QDate date =
            QDate::fromString(text.section(QLatin1Char(' '), 0, 0), QLatin1String(f));
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace

// The binder is a child of the widget, so it is deleted with it.
FieldBinder::FieldBinder(DataSet* dataSet, const QString& field, QWidget* widget)
    : QObject(widget), m_ds(dataSet), m_field(field), m_widget(widget)
{
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        connect(e, &QLineEdit::textEdited, this, &FieldBinder::write);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(p, &QPlainTextEdit::textChanged, this, &FieldBinder::write);
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        connect(c, &QComboBox::currentIndexChanged, this, &FieldBinder::write);
        if (c->isEditable())
            connect(c, &QComboBox::editTextChanged, this, &FieldBinder::write);
        // Filling or clearing the items moves the combo's index by itself;
        // that is no choice of the user and must not touch the field.
        QAbstractItemModel* items = c->model();
        // A counter rather than a flag, so nested item changes keep writes blocked until the last
        // one ends. Each end refreshes so the combo selects the field's value among the new items.
        const auto begin = [this] { ++m_itemsChanging; };
        const auto end = [this] {
            if (m_itemsChanging > 0)
                --m_itemsChanging;
            refresh();
        };
        connect(items, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(items, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(items, &QAbstractItemModel::rowsInserted, this, end);
        connect(items, &QAbstractItemModel::rowsRemoved, this, end);
        connect(items, &QAbstractItemModel::modelReset, this, end);
    } else if (auto* de = qobject_cast<QDateEdit*>(widget)) {
        connect(de, &QDateEdit::dateChanged, this, &FieldBinder::write);
    }
    connect(m_ds, &DataSet::currentChanged, this, &FieldBinder::refresh);
    connect(m_ds, &DataSet::rowsReset, this, &FieldBinder::refresh);
    connect(m_ds, &DataSet::stateChanged, this, &FieldBinder::refresh);
    // A changed row matters only when it is the current record.
    connect(m_ds, &DataSet::rowChanged, this, [this](int row) {
        if (m_ds && row == m_ds->recNo())
            refresh();
    });
    refresh();
}

// Resuming refreshes at once, so the widget catches up on any field changes it missed while
// suspended.
void FieldBinder::setSuspended(bool on)
{
    m_suspended = on;
    if (!on)
        refresh();
}

bool FieldBinder::editable() const
{
    // An inactive or read-only data set, an unknown field name, or a read-only or calculated field
    // makes the widget read-only.
    if (!m_ds || !m_ds->isActive() || m_ds->readOnly())
        return false;
    const int f = m_ds->fieldIndex(m_field);
    return f >= 0 && !m_ds->field(f).readOnly && !m_ds->field(f).isCalculated;
}

void FieldBinder::refresh()
{
    // While this binder writes, the widget already shows the new value;
    // setting it again would move the caret.
    if (m_suspended || m_writing || m_itemsChanging || !m_widget || !m_ds)
        return;
    // Set so that signals fired by setText, setPlainText, setCurrentIndex or setDate do not make
    // write store the value just read.
    m_updating = true;
    const QVariant v = m_ds->value(m_field);
    const bool canEdit = editable();
    if (auto* e = qobject_cast<QLineEdit*>(m_widget)) {
        const QString text = ValueText::editText(v);
        if (e->text() != text)
            e->setText(text);
        e->setReadOnly(!canEdit);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_widget)) {
        const QString text = ValueText::editText(v);
        if (p->toPlainText() != text)
            p->setPlainText(text);
        p->setReadOnly(!canEdit);
    } else if (auto* c = qobject_cast<QComboBox*>(m_widget)) {
        int index = -1;
        if (!v.isNull()) {
            for (int i = 0; i < c->count() && index < 0; ++i) {
                const QVariant key = c->itemData(i);
                // An item with data matches on its data, one without on its text, both compared as
                // strings; the first match wins. A null value leaves no item selected.
                if (key.isValid() ? key.toString() == v.toString() : c->itemText(i) == v.toString())
                    index = i;
            }
        }
        c->setCurrentIndex(index);
        // An editable combo with no matching item shows the value as typed text.
        if (index < 0 && c->isEditable())
            c->setEditText(ValueText::editText(v));
        c->setEnabled(canEdit);
    } else if (auto* de = qobject_cast<QDateEdit*>(m_widget)) {
        const QDate date = dateOf(v);
        // An invalid or empty date leaves the date edit showing its previous date.
        if (date.isValid())
            de->setDate(date);
        de->setReadOnly(!canEdit);
    }
    m_updating = false;
}

void FieldBinder::write()
{
    if (m_updating || m_suspended || m_itemsChanging || !m_widget || !editable())
        return;
    QVariant v;
    if (auto* e = qobject_cast<QLineEdit*>(m_widget)) {
        v = e->text();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_widget)) {
        v = p->toPlainText();
    } else if (auto* c = qobject_cast<QComboBox*>(m_widget)) {
        // Item data wins; an editable combo without it stores the typed text. A non-editable combo
        // with no selection stores a null value.
        const int i = c->currentIndex();
        if (i >= 0 && c->itemData(i).isValid())
            v = c->itemData(i);
        else if (c->isEditable())
            v = c->currentText();
        else if (i >= 0)
            v = c->itemText(i);
    } else if (auto* de = qobject_cast<QDateEdit*>(m_widget)) {
        // Keep the time of day the stored value had.
        const QVariant old = m_ds->value(m_field);
        QTime time(0, 0);
        const QDateTime oldDt =
            QDateTime::fromString(old.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The old time is kept only when the stored text parses in this format; otherwise the time
        // is midnight.
        if (oldDt.isValid())
            time = oldDt.time();
        v = QDateTime(de->date(), time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Blocks refresh while the data set signals its own change, so the widget being typed in is
    // not reset.
    m_writing = true;
    try {
        m_ds->setValue(m_field, v);
    } catch (...) {
        // On failure the widget is reset to the stored value, and the exception goes on to the
        // caller; edited is emitted only after a successful write.
        m_writing = false;
        refresh();
        throw;
    }
    m_writing = false;
    emit edited();
}
