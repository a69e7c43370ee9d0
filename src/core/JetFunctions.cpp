/*
 * Supplies SQLite scalar functions with Jet's names and behaviour for the SQL that JetExpression
 * produces: string functions that count characters as code points, iif, val, nz, date parts, now
 * and date, and jet_add and jet_concat for the "+" and "&" operators. Each function reads its
 * sqlite3_value arguments through small helpers that decode UTF-8 into QString or code-point
 * lists, and returns text as UTF-8 with SQLITE_TRANSIENT so SQLite copies the bytes before the
 * local buffer is freed. RegisterJetFunctions installs the whole kFunctions table on one
 * connection; SQL that calls these names only prepares on a connection where that has run.
 */
#include "core/JetFunctions.h"

#include "core/SqlDialect.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include <cmath>

namespace {

// Characters are counted as code points, as Jet counted characters (not bytes).
using Chars = QList<uint>;

// sqlite3_value_text converts a number argument to text first, so len(123) counts 3; the byte
// count is read after that call so it measures the converted text.
Chars argChars(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    return QString::fromUtf8(text, bytes).toUcs4();
}

QString argString(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// from and count are clamped into the list, so a start past the end gives empty text: for a
// 3-character text, from 5 becomes 3 and count becomes 0.
void resultChars(sqlite3_context* ctx, const Chars& chars, qsizetype from, qsizetype count) {
    from = std::clamp<qsizetype>(from, 0, chars.size());
    count = std::clamp<qsizetype>(count, 0, chars.size() - from);
    const QByteArray utf8 =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from, count)
            .toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultString(sqlite3_context* ctx, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Most functions here return NULL as soon as any argument is NULL.
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Whole values below 1e15 print without a point (3.0 gives "3"); others use 15 significant digits.
QString numberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// mid(s, start[, length]) - start is 1-based.
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Chars s = argChars(argv[0]);
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    if (start < 1)
        return sqlite3_result_error(ctx, "mid: start must be at least 1", -1);
    // Without a length the rest of the text is taken; mid("abcdef", 2, 3) starts at index 1 and
    // gives "bcd".
    const sqlite3_int64 len = argc > 2 ? sqlite3_value_int64(argv[2]) : s.size();
    if (len < 0)
        return sqlite3_result_error(ctx, "mid: length must not be negative", -1);
    resultChars(ctx, s, qsizetype(start - 1), qsizetype(std::min<sqlite3_int64>(len, s.size())));
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Chars s = argChars(argv[0]);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "left: length must not be negative", -1);
    resultChars(ctx, s, 0, qsizetype(std::min<sqlite3_int64>(n, s.size())));
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Chars s = argChars(argv[0]);
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "right: length must not be negative", -1);
    // right("abcdef", 2): take is 2 and from is 4, giving "ef"; asking for more than the length
    // returns the whole text.
    const qsizetype take = qsizetype(std::min<sqlite3_int64>(n, s.size()));
    resultChars(ctx, s, s.size() - take, take);
}

void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Counts code points, so a character outside the basic plane counts once, not as two UTF-16
    // units.
    sqlite3_result_int64(ctx, argChars(argv[0]).size());
}

void fnCStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Integers print without a point and reals through numberText; texts and blobs come back as
    // their text.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        return resultString(ctx, QString::number(sqlite3_value_int64(argv[0])));
    case SQLITE_FLOAT:
        return resultString(ctx, numberText(sqlite3_value_double(argv[0])));
    default:
        return resultString(ctx, argString(argv[0]));
    }
}

// SQLite truth: a NULL condition is false, as in Jet.
bool truth(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    default: {
        // A text is true when it reads "true" in any case or as a nonzero number; "false", "abc"
        // and "0" are all false.
        const QString s = argString(v).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    }
}

void fnIif(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Unlike most functions here, a NULL condition gives the third argument rather than NULL; the
    // chosen argument is returned with its own type.
    sqlite3_result_value(ctx, truth(argv[0]) ? argv[1] : argv[2]);
}

// instr([start,] s, find): 1-based position or 0; compares as text, without
// regard to case, as the database compares text.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_int64 start = 1;
    int i = 0;
    // With three arguments the first is the start and the two texts move up one place, as in
    // instr(start, s, find).
    if (argc == 3) {
        start = sqlite3_value_int64(argv[0]);
        i = 1;
        if (start < 1)
            return sqlite3_result_error(ctx, "instr: start must be at least 1", -1);
    }
    const QString hay = argString(argv[i]);
    const QString needle = argString(argv[i + 1]);
    const Chars hayChars = hay.toUcs4();
    // A start one past the end searches an empty tail; any later start gives 0 at once.
    if (start > hayChars.size() + 1)
        return sqlite3_result_int64(ctx, 0);
    // Work in code points so positions agree with mid/len.
    const QString tail =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(hayChars.constData()) + (start - 1),
                          hayChars.size() - (start - 1));
    const qsizetype at = tail.indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0)
        return sqlite3_result_int64(ctx, 0);
    // indexOf counts UTF-16 units, so the prefix is converted to code points: instr(2, "abcabc",
    // "C") searches "bcabc", finds at 1, and returns 2 + 1 = 3.
    const qsizetype charsBefore = tail.left(at).toUcs4().size();
    sqlite3_result_int64(ctx, start + charsBefore);
}

void fnUCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultString(ctx, argString(argv[0]).toUpper());
}

void fnLCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultString(ctx, argString(argv[0]).toLower());
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    resultString(ctx, SqlDialect::dateTimeText(QDateTime::currentDateTime()));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultString(ctx, SqlDialect::dateText(QDate::currentDate()));
}

// val(s): the leading number of a text, 0 when there is none.
void fnVal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    // A number argument is returned unchanged, with its type.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_value(ctx, argv[0]);
    const QString s = argString(argv[0]).trimmed();
    qsizetype n = 0;
    if (n < s.size() && (s[n] == QLatin1Char('-') || s[n] == QLatin1Char('+')))
        ++n;
    bool dot = false;
    while (n < s.size() && (s[n].isDigit() || (!dot && s[n] == QLatin1Char('.')))) {
        dot = dot || s[n] == QLatin1Char('.');
        ++n;
    }
    bool ok = false;
    const double d = s.left(n).toDouble(&ok);
    if (!ok)
        return sqlite3_result_int64(ctx, 0);
    // A prefix without a point comes back as an integer; the 9e18 bound keeps the cast inside the
    // 64-bit range.
    if (!dot && std::fabs(d) < 9e18)
        return sqlite3_result_int64(ctx, qint64(d));
    sqlite3_result_double(ctx, d);
}

// nz(v[, fallback])
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Only the first argument is tested for NULL, so a NULL fallback is returned as NULL; without
    // a fallback the result is empty text.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1)
        return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

QDateTime argDateTime(sqlite3_value* v) {
    const QString s = argString(v).trimmed();
    // Tried in order: the stored date-time format, ISO, the stored date, then forms with unpadded
    // month and day; a text matching none stays invalid.
    QDateTime dt = QDateTime::fromString(s, QLatin1String(SqlDialect::StoredDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QLatin1String(SqlDialect::StoredDateFormat)),
                       QTime(0, 0));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-M-d H:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-M-d")), QTime(0, 0));
    return dt;
}

// Part picks the field at compile time: 0 year, 1 month, 2 day, 3 hour, 4 minute, any other value
// second; an unreadable date gives NULL.
template <int Part> void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QDateTime dt = argDateTime(argv[0]);
    if (!dt.isValid())
        return sqlite3_result_null(ctx);
    const int value = Part == 0   ? dt.date().year()
                      : Part == 1 ? dt.date().month()
                      : Part == 2 ? dt.date().day()
                      : Part == 3 ? dt.time().hour()
                      : Part == 4 ? dt.time().minute()
                                  : dt.time().second();
    sqlite3_result_int64(ctx, value);
}

bool numericText(sqlite3_value* v, double* out) {
    // The whole trimmed text must read as a number, so " 12 " counts and "12a" does not.
    bool ok = false;
    *out = argString(v).trimmed().toDouble(&ok);
    return ok;
}

bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Jet's "+": numbers add, texts join, a number and a text that reads as a
// number add, null wins.
void fnJetAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const bool na = isNumeric(argv[0]), nb = isNumeric(argv[1]);
    // Two non-number sides always join as text, even when both read as numbers: "1" + "2" gives
    // "12".
    if (!na && !nb)
        return resultString(ctx, argString(argv[0]) + argString(argv[1]));
    if (na && nb && sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        sqlite3_int64 sum = 0;
        // Two integers add exactly when the sum fits in 64 bits; on overflow they fall through and
        // add as doubles.
        if (!__builtin_add_overflow(a, b, &sum))
            return sqlite3_result_int64(ctx, sum);
    }
    double a = 0, b = 0;
    // A text side must read wholly as a number or the call fails with a type-mismatch error: 1 +
    // "2" adds, 1 + "x" fails.
    if (na)
        a = sqlite3_value_double(argv[0]);
    else if (!numericText(argv[0], &a))
        return sqlite3_result_error(ctx, "类型不匹配", -1);
    if (nb)
        b = sqlite3_value_double(argv[1]);
    else if (!numericText(argv[1], &b))
        return sqlite3_result_error(ctx, "类型不匹配", -1);
    const double sum = a + b;
    // The double sum returns as an integer only when whole, below 9e15, and no side was a real or
    // a text with a point: 1 + "2" gives integer 3, 1 + "2.0" gives real 3.0.
    if (sum == std::trunc(sum) && std::fabs(sum) < 9e15 &&
        sqlite3_value_type(argv[0]) != SQLITE_FLOAT &&
        sqlite3_value_type(argv[1]) != SQLITE_FLOAT &&
        (na || !argString(argv[0]).contains(QLatin1Char('.'))) &&
        (nb || !argString(argv[1]).contains(QLatin1Char('.'))))
        return sqlite3_result_int64(ctx, sqlite3_int64(sum));
    sqlite3_result_double(ctx, sum);
}

QString textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default:
        return argString(v);
    }
}

// Jet's "&": always text, null read as empty text.
void fnJetConcat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // No NULL check: textOf turns NULL into empty text, so jet_concat(NULL, 'a') gives 'a'.
    resultString(ctx, textOf(argv[0]) + textOf(argv[1]));
}

// One registration; a name may appear once for each argument count, as mid, instr and nz do.
struct Fn {
    const char* name;
    int args;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// now and date are not marked deterministic because their result depends on the clock, and SQLite
// may treat a deterministic result as fixed for the same arguments.
const Fn kFunctions[] = {
    {"mid", 2, fnMid, true},
    {"mid", 3, fnMid, true},
    {"left", 2, fnLeft, true},
    {"right", 2, fnRight, true},
    {"len", 1, fnLen, true},
    {"cstr", 1, fnCStr, true},
    {"iif", 3, fnIif, true},
    {"instr", 2, fnInstr, true},
    {"instr", 3, fnInstr, true},
    {"ucase", 1, fnUCase, true},
    {"lcase", 1, fnLCase, true},
    {"now", 0, fnNow, false},
    {"date", 0, fnDate, false},
    {"val", 1, fnVal, true},
    {"nz", 1, fnNz, true},
    {"nz", 2, fnNz, true},
    {"year", 1, fnDatePart<0>, true},
    {"month", 1, fnDatePart<1>, true},
    {"day", 1, fnDatePart<2>, true},
    {"hour", 1, fnDatePart<3>, true},
    {"minute", 1, fnDatePart<4>, true},
    {"second", 1, fnDatePart<5>, true},
    {"jet_add", 2, fnJetAdd, true},
    {"jet_concat", 2, fnJetConcat, true},
};

} // namespace

bool RegisterJetFunctions(const QSqlDatabase& db) {
    // False when the connection yields no SQLite handle or any one registration fails; functions
    // registered before the failure stay in place.
    sqlite3* handle = SqlDialect::engineHandle(db);
    if (!handle)
        return false;
    for (const Fn& f : kFunctions) {
        // SQLITE_UTF8 has SQLite pass text as UTF-8, matching the fromUtf8 and toUtf8 calls in the
        // helpers.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function(handle, f.name, f.args, flags, nullptr, f.call, nullptr,
                                    nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}
