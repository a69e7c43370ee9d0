#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/DataSet.h"

// Ties one entry widget to one field of a data set: the widget shows the
// current row's value, typing or choosing writes it (the data set enters
// its edit state), and the widget turns read-only while the data set cannot
// be edited. Supported widgets: QLineEdit, QPlainTextEdit, QComboBox (the
// field holds the item data, the key, of the chosen item) and QDateEdit.
// The binder is a child of the widget and lives as long as it.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(DataSet* dataSet, const QString& field, QWidget* widget);

    static FieldBinder* bind(DataSet* dataSet, const QString& field, QWidget* widget)
    {
        return new FieldBinder(dataSet, field, widget);
    }

    QString fieldName() const { return m_field; }
    QWidget* widget() const { return m_widget; }

    // While suspended the widget is neither refreshed nor written from.
    // (Refilling a combo's items needs no suspension: item changes never
    // write, and the value is shown again afterwards.)
    void setSuspended(bool on);
    // Shows the current value again (after the items of a combo changed).
    void refresh();

signals:
    // The user (or code selecting a combo item) changed the value and it
    // was written to the field.
    void edited();

private:
    void write();
    bool editable() const;

    QPointer<DataSet> m_ds;
    QString m_field;
    QPointer<QWidget> m_widget;
    bool m_updating = false; // the binder itself is filling the widget
    bool m_writing = false;  // the binder itself is writing the field
    int m_itemsChanging = 0; // a combo's item list is being changed
    bool m_suspended = false;
};
