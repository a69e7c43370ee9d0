#pragma once

#include <QString>

// Translates an expression written the way Jet reads it (the calculated
// columns users define) into SQLite with the same effect: "+" adds numbers
// and joins texts, "&" joins with null read as empty text, "/" divides
// without truncating, "\" and Mod, "text" and #date# literals, [names], and
// the Jet function names. Anything it cannot parse is left to
// SqlDialect::translate unchanged.
class JetExpression {
public:
    static QString toSql(const QString& expression);
};
