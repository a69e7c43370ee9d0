// The Jet-style functions as SQL functions of a PostgreSQL database. Simple
// "language sql" bodies are inlined by the planner, so iif's other branch is
// never evaluated, as on SQLite. Overloads cover what a user's expression
// hands them: text, citext columns (which reach text), numbers of any kind,
// and the untyped values a bound parameter is.
#include "core/JetFunctions.h"

#include "core/SqlExec.h"

namespace {

// Bumped whenever the statements below change, so a database made by an
// older program gets the new set at the next start.
const QString kVersion = QStringLiteral("tovenmark jet functions 2");

const char* const kStatements[] = {
    "create extension if not exists citext",
    // "collate nocase", as statements written for SQLite say after a text
    // comparison: the same meaning for "=" (not for LIKE, which citext
    // columns need no collation for).
    "create collation if not exists nocase (provider = icu, locale = 'und-u-ks-level2', "
    "deterministic = false)",
    // iif: a null or zero condition takes the other branch.
    "create or replace function iif(boolean, anycompatible, anycompatible) returns anycompatible "
    "language sql immutable as $$ select case when $1 then $2 else $3 end $$",
    "create or replace function iif(numeric, anycompatible, anycompatible) returns anycompatible "
    "language sql immutable as $$ select case when $1 <> 0 then $2 else $3 end $$",
    "create or replace function mid(text, numeric, numeric) returns text language sql immutable "
    "strict as $$ select substr($1, cast($2 as int), cast($3 as int)) $$",
    "create or replace function mid(anynonarray, numeric, numeric) returns text language sql "
    "immutable strict as $$ select substr(cast($1 as text), cast($2 as int), cast($3 as int)) $$",
    "create or replace function mid(text, numeric) returns text language sql immutable strict "
    "as $$ select substr($1, cast($2 as int)) $$",
    "create or replace function mid(anynonarray, numeric) returns text language sql immutable "
    "strict as $$ select substr(cast($1 as text), cast($2 as int)) $$",
    "create or replace function len(text) returns int language sql immutable strict as "
    "$$ select char_length($1) $$",
    "create or replace function len(anynonarray) returns int language sql immutable strict as "
    "$$ select char_length(cstr($1)) $$",
    // cstr: a number as the shortest text that reads back as it.
    "create or replace function cstr(text) returns text language sql immutable strict as "
    "$$ select $1 $$",
    "create or replace function cstr(numeric) returns text language sql immutable strict as "
    "$$ select cast(trim_scale($1) as text) $$",
    // Whole numbers each have their own, or a column of them could be
    // either of the two above.
    "create or replace function cstr(integer) returns text language sql immutable strict as "
    "$$ select cast($1 as text) $$",
    "create or replace function cstr(bigint) returns text language sql immutable strict as "
    "$$ select cast($1 as text) $$",
    "create or replace function cstr(smallint) returns text language sql immutable strict as "
    "$$ select cast($1 as text) $$",
    "create or replace function cstr(double precision) returns text language sql immutable "
    "strict as $$ select cast($1 as text) $$",
    "create or replace function cstr(anynonarray) returns text language sql immutable strict as "
    "$$ select cast($1 as text) $$",
    "create or replace function instr(text, text) returns int language sql immutable strict as "
    "$$ select strpos(lower($1), lower($2)) $$",
    "create or replace function instr(numeric, text, text) returns int language sql immutable "
    "strict as $$ select case when $1 > char_length($2) + 1 then 0 else coalesce(nullif("
    "strpos(lower(substr($2, cast($1 as int))), lower($3)), 0) + cast($1 as int) - 1, 0) end $$",
    "create or replace function ucase(text) returns text language sql immutable strict as "
    "$$ select upper($1) $$",
    "create or replace function lcase(text) returns text language sql immutable strict as "
    "$$ select lower($1) $$",
    "create or replace function date() returns text language sql stable as "
    "$$ select to_char(localtimestamp, 'YYYY-MM-DD \"00:00:00\"') $$",
    // val: the leading number of a text, 0 when there is none.
    "create or replace function val(text) returns numeric language sql immutable strict as "
    "$$ select coalesce(cast(substring(trim($1) from '^[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)')"
    " as numeric), 0) $$",
    "create or replace function val(numeric) returns numeric language sql immutable strict as "
    "$$ select $1 $$",
    "create or replace function nz(anycompatible, anycompatible) returns anycompatible "
    "language sql immutable as $$ select coalesce($1, $2) $$",
    "create or replace function nz(text) returns text language sql immutable as "
    "$$ select coalesce($1, '') $$",
    // Jet's "+": numbers add, texts join, a number and a text that reads as
    // a number add; null wins, before the text is read as a number (the
    // planner puts a simple body in place of the call, strict or not).
    "create or replace function jet_add(numeric, numeric) returns numeric language sql "
    "immutable strict as $$ select $1 + $2 $$",
    "create or replace function jet_add(text, text) returns text language sql immutable strict "
    "as $$ select $1 || $2 $$",
    "create or replace function jet_add(numeric, text) returns numeric language sql immutable "
    "strict as $$ select case when $1 is not null then $1 + cast(trim($2) as numeric) end $$",
    "create or replace function jet_add(text, numeric) returns numeric language sql immutable "
    "strict as $$ select case when $2 is not null then cast(trim($1) as numeric) + $2 end $$",
    // Jet's "&": always text, null read as empty text.
    "create or replace function jet_concat(text, text) returns text language sql immutable as "
    "$$ select concat($1, $2) $$",
    "create or replace function jet_concat(anynonarray, anycompatiblenonarray) returns text "
    "language sql immutable as $$ select concat(cstr($1), cstr($2)) $$",
};

const char* const kDateParts[] = {"year", "month", "day", "hour", "minute", "second"};

QStringList statements() {
    QStringList all;
    for (const char* s : kStatements)
        all << QString::fromUtf8(s);
    for (const char* part : kDateParts) {
        // Stored dates are text; a value that is no date gives null, as on SQLite.
        all << QStringLiteral("create or replace function %1(text) returns int language sql "
                              "stable strict as $$ select case when $1 ~ "
                              "'^\\s*[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}' then cast(extract(%1 from "
                              "cast(trim($1) as timestamp)) as int) end $$")
                   .arg(QLatin1String(part));
        all << QStringLiteral("create or replace function %1(timestamp) returns int language sql "
                              "immutable strict as $$ select cast(extract(%1 from $1) as int) $$")
                   .arg(QLatin1String(part));
    }
    return all;
}

bool upToDate(const QSqlDatabase& db) {
    QSqlQuery q = SqlExec(db,
                          QStringLiteral("select d.description from pg_proc p join "
                                         "pg_description d on d.objoid = p.oid where "
                                         "p.proname = 'jet_add' and d.description = ?"),
                          {kVersion});
    return q.next();
}

} // namespace

void CreateServerJetFunctions(const QSqlDatabase& db) {
    // Several desks starting at once make them one after another.
    SqlExec(db, QStringLiteral("select pg_advisory_xact_lock(?)"), {qint64(0x746d6b01)});
    if (upToDate(db))
        return;
    for (const QString& sql : statements())
        SqlExec(db, sql);
    // A comment cannot take a bound value; the version text is our own.
    SqlExec(db, QStringLiteral("comment on function jet_add(numeric, numeric) is '") + kVersion +
                    QLatin1Char('\''));
}
