#pragma once

#include <QString>

// Translates an expression written the way Jet reads it (the calculated
// columns users define) into SQLite with the same effect: "+" adds numbers
// and joins texts, "&" joins with null read as empty text, "/" divides
// without truncating, "\" and Mod, "text" and #date# literals, [names], and
// the Jet function names. An expression it cannot parse fails with AppError.
class JetExpression {
public:
    static QString toSql(const QString& expression);
};
