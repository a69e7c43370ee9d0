/*
 * Joins conditions with one space; a blank condition is skipped, and so are its values.
 */
#include "core/SqlCondition.h"

SqlCondition& SqlCondition::operator+=(const SqlCondition& other) {
    if (other.isBlank())
        return *this;
    m_text = isBlank() ? other.m_text : m_text + QLatin1Char(' ') + other.m_text;
    m_values += other.m_values;
    return *this;
}
