#pragma once

#include <QString>
#include <QVariantList>

// A piece of a where clause together with the values of its own "?"
// placeholders. Conditions are handed from window to routine in the
// statements' "and ..." form; carrying their values with them means a
// keyword the user typed is bound, never spliced into the statement.
class SqlCondition {
public:
    SqlCondition() = default;
    explicit SqlCondition(QString text, QVariantList values = {})
        : m_text(std::move(text)), m_values(std::move(values)) {}

    const QString& text() const { return m_text; }
    const QVariantList& values() const { return m_values; }
    bool isBlank() const { return m_text.trimmed().isEmpty(); }

    // Appends `other` after a blank: its text after this text, its values
    // after these values, so the placeholders stay in step with the values.
    SqlCondition& operator+=(const SqlCondition& other);
    friend SqlCondition operator+(SqlCondition a, const SqlCondition& b) { return a += b; }
    friend bool operator==(const SqlCondition& a, const SqlCondition& b) {
        return a.m_text == b.m_text && a.m_values == b.m_values;
    }

private:
    QString m_text;
    QVariantList m_values;
};
