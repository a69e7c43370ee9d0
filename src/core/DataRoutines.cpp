/*
 * Holds the shared data routines, all of which run on connMain() through SqlExec. It also holds
 * the text, number and date helpers they need, the file-system helpers for temporary folders, and
 * the restart and version state. Number generation in GetNextNo reads the greatest or counted
 * stored value and derives the next one through IncNumStr or a caller rule. Restart and version
 * routines keep file-scope state: RestartRequested reads what AskRestart or SetRestartRequested
 * set, and the version parts stay empty until GetVersionText has run.
 */
#include "core/DataRoutines.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"

#include "core/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QVersionNumber>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ExecSQL(const QString& sql) {
    // Nothing runs while the connection is closed (before start-up opened it).
    if (!TdmMain::isOpen())
        return;
    SqlExec(sql);
}

void ExecSQLParams(const QString& sql, const QVariantList& values, int timeoutSeconds) {
    const QSqlDatabase db = connMain();
    // The longer busy wait applies only to this statement. The scope guard restores the default
    // even when SqlExec throws.
    if (timeoutSeconds > 0)
        SqlDialect::setBusyWait(db, timeoutSeconds * 1000);
    const auto restore = qScopeGuard([&] {
        if (timeoutSeconds > 0)
            SqlDialect::setBusyWait(db, SqlDialect::BusyWaitMs);
    });
    SqlExec(sql, values);
}

QVariant ExecInsertSQL(const QString& sql, const QVariantList& values) {
    return SqlExec(sql, values).lastInsertId();
}

QSqlQuery OpenQuery(const QString& sql, const QVariantList& values) {
    return SqlExec(sql, values);
}

bool IsQueryEmpty(const QString& sql, const QVariantList& values) {
    QSqlQuery q = OpenQuery(sql, values);
    return !q.next();
}

bool TableExists(const QString& table) {
    if (!TdmMain::isOpen())
        return false;
    return SqlDialect::storedTableNames(connMain()).contains(table.trimmed(), Qt::CaseInsensitive);
}

bool FieldExists(bool checkTable, const QString& table, const QString& column) {
    if (checkTable && !TableExists(table))
        return false;
    // "where 1=0" returns no rows but still gives the column names in the record.
    QSqlQuery q =
        OpenQuery(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    // A server folds the names it was given unquoted, as the program gives
    // them, to lower case.
    const QString wanted = SqlDialect::isServer(connMain()) ? column.toLower() : column;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i) == wanted)
            return true;
    return false;
}

bool RecordExists(const QString& table, const QString& field, const QString& value,
                  const SqlCondition& extraCondition) {
    // LIKE lets wildcards in `value` match, so "A%" finds any value starting with A.
    const QString sql = QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table +
                        QStringLiteral("\nWHERE ") + field + QStringLiteral(" LIKE ?");
    return SqlExec(sql, {value}, extraCondition).next();
}

namespace {

// SQLite has no "top n"; the lookup reads one row anyway.
QString withoutTop(const QString& selectExpr) {
    // Strips a leading "top N ", so "top 1 name" becomes "name".
    static const QRegularExpression top(QStringLiteral("^\\s*top\\s+\\d+\\s+"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString s = selectExpr;
    return s.remove(top);
}

// Returns the value given for a missing row or NULL: an empty string, zero or false. Other types
// get an invalid QVariant.
QVariant emptyValue(QMetaType::Type type) {
    switch (type) {
    case QMetaType::QString:
        return QString();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return 0;
    case QMetaType::LongLong:
        return qint64(0);
    case QMetaType::Bool:
        return false;
    case QMetaType::Double:
    case QMetaType::Float:
        return 0.0;
    default:
        return {};
    }
}

QVariant convertValue(const QVariant& v, QMetaType::Type type) {
    if (v.isNull())
        return emptyValue(type);
    switch (type) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return v.toInt();
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDateTime:
        return StrToDateTimeDef(v.toString());
    case QMetaType::QDate:
        return StrToDateTimeDef(v.toString()).date();
    case QMetaType::QTime:
        return QTime::fromString(v.toString(), QStringLiteral("H:mm:ss"));
    default:
        return v;
    }
}

} // namespace

QVariant GetFieldValue(const QString& whereField, const SqlCondition& whereCondition,
                       const QString& selectExpr, const SqlCondition& extraCondition,
                       const QString& table, QMetaType::Type type) {
    const QString sql = QStringLiteral("SELECT ") + withoutTop(selectExpr) +
                        QStringLiteral(" FROM ") + table + QStringLiteral("\nwhere 1=1");
    SqlCondition where;
    if (!whereField.trimmed().isEmpty())
        where = SqlCondition(QStringLiteral("and ") + whereField + QLatin1Char(' ') +
                                 whereCondition.text(),
                             whereCondition.values());
    QSqlQuery q = SqlExec(sql, {}, where + extraCondition);
    if (!q.next())
        return emptyValue(type);
    return convertValue(q.value(0), type);
}

namespace {
QString dayAndCount(const QString& table, const SqlCondition& where, const NumberingRule& rule) {
    // Covers the whole day from 0:00:00 to 23:59:59 with two bound date-times.
    const SqlCondition onTheDay(
        QStringLiteral("and ") + rule.dayField + QStringLiteral(">=? and ") + rule.dayField +
            QStringLiteral("<=?"),
        {QDateTime(rule.day, QTime(0, 0, 0)), QDateTime(rule.day, QTime(23, 59, 59))});
    QSqlQuery q =
        SqlExec(QStringLiteral("SELECT count(*)+1 FROM ") + table + QStringLiteral("\nwhere 1=1"),
                {}, onTheDay + where);
    // Three rows on the day give count(*)+1 = 4, so the result is the day as yyyyMMdd followed by
    // "0004"; more than 9999 rows simply give more digits.
    const qint64 count = q.next() ? q.value(0).toLongLong() : 1;
    return rule.day.toString(QStringLiteral("yyyyMMdd")) +
           QString::number(count).rightJustified(4, u'0');
}
} // namespace

QString GetNextNo(const QString& table, const QString& field, const SqlCondition& extraCondition,
                  const QString& prefix, const NumberingRule& rule) {
    SqlCondition where;
    const QString p = prefix.trimmed();
    if (!p.isEmpty())
        where = SqlCondition(QStringLiteral("and left(") + field +
                                 QStringLiteral(",?)=? collate nocase"),
                             {int(p.toUcs4().size()), p});
    where = where + extraCondition;
    if (rule.kind == NumberingRule::Kind::DayAndCount)
        return dayAndCount(table, where, rule);
    const QString sql = QStringLiteral("SELECT MAX(") + field + QStringLiteral(") AS MaxNo FROM ") +
                        table + QStringLiteral("\nwhere 1=1");
    QSqlQuery q = SqlExec(sql, {}, where);
    const QString maxNo = q.next() ? q.value(0).toString().trimmed() : QString();
    QString next;
    if (rule.successor)
        next = rule.successor(maxNo);
    else if (IsInteger(maxNo))
        next = IncNumStr(maxNo);
    // An empty successor result, or a greatest value that is not an integer and has no successor
    // rule, falls back to rule.first.
    return next.isEmpty() ? rule.first : next;
}

QString IncNumStr(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("“%1”不是有效的整数").arg(text));
    // Refuses the largest qint64 so that n + 1 cannot overflow.
    if (n == std::numeric_limits<qint64>::max())
        throw AppError(QStringLiteral("“%1”已是最大的编号").arg(text));
    // Keeps the original width with leading zeros: "0099" gives "0100". A longer result is not
    // cut, so "999" gives "1000".
    return QString::number(n + 1).rightJustified(text.size(), QLatin1Char('0'));
}

QString PadLeft(const QString& text, int width, QChar fill) {
    if (width <= 0)
        return {};
    // Cuts to the width first, then pads on the left: "abcdef" at 4 gives "abcd", and "ab" at 4
    // with '0' gives "00ab".
    return text.left(width).rightJustified(width, fill);
}

bool AskDeleteConfirm(const QString& message) {
    const QString text = message.trimmed().isEmpty()
                             ? QStringLiteral("是否确认要执行删除操作？删除后将不可恢复！！！")
                             : message;
    return Prompter::current().ask(text, QStringLiteral("询问"));
}

bool IsInteger(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    // The emptiness check also rejects blank text, which toLongLong would not accept anyway.
    return !t.isEmpty() && ok;
}

bool IsDateTime(const QString& text) {
    return StrToDateTimeDef(text).isValid();
}

QDateTime StrToDateTimeDef(const QString& text, const QDateTime& fallback) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    // Tried in order; the first format that yields a valid date-time wins, and a date alone falls
    // through to ShortDate at midnight.
    static const char* const dateTimeFormats[] = {
        "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm:ss.zzz", "yyyy-M-d H:mm",
        "yyyy-M-dTH:mm:ss", "yyyy-M-dTH:mm:ss.zzz",
    };
    for (const char* f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, QLatin1String(DateFormats::ShortDate));
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return fallback;
}

QString RemoveAllOf(const QString& text, const QStringList& parts) {
    QString s = text;
    for (const QString& p : parts)
        if (!p.isEmpty())
            s.remove(p, Qt::CaseInsensitive);
    return s;
}

QString FormatElapsed(qint64 milliseconds) {
    // Negative input counts as zero. 125500 ms gives "02分05秒500毫秒": 2 minutes, 125 % 60 = 5
    // seconds, 500 ms.
    const qint64 ms = std::max<qint64>(milliseconds, 0);
    return QStringLiteral("%1分%2秒%3毫秒")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString RandomLetters(int count) {
    QString s;
    s.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        s += QChar(u'a' + QRandomGenerator::global()->bounded(25));
    return s;
}

QString NewUserFieldName(const QString& table, const QString& prefix) {
    for (;;) {
        const QString name = prefix + RandomLetters(6);
        // A name must be free both as a column of the table and in the customField table.
        if (!FieldExists(false, table, name) &&
            IsQueryEmpty(QStringLiteral("select fieldName from customField where fieldName=?"),
                         {name}))
            return name;
    }
}

QString MakeUniqueTempDir(const QString& baseFolder) {
    QString base = QDir::fromNativeSeparators(baseFolder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    if (!QFileInfo(base).isDir())
        throw AppError(QStringLiteral("文件夹“%1”不存在！").arg(baseFolder));
    for (;;) {
        // Names are "T" followed by seven digits with leading zeros, drawn at random until one is
        // free.
        const QString name = QStringLiteral("T%1").arg(
            QRandomGenerator::global()->bounded(10000000), 7, 10, QLatin1Char('0'));
        if (QFileInfo::exists(base + name))
            continue;
        // mkdir fails when the name was taken in between: draw again.
        if (QDir(base).mkdir(name))
            return base + name + QLatin1Char('/');
        // Gives up only when the base folder is not writable; otherwise it draws a new name.
        if (!QFileInfo(base).isWritable())
            throw AppError(QStringLiteral("无法在“%1”中建立文件夹！").arg(baseFolder));
    }
}

namespace {

void deleteTree(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        throw AppError(QStringLiteral("无法进入文件夹“%1”！").arg(folder));
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        // Symbolic links to folders are removed as links and never followed into.
        if (e.isDir() && !e.isSymLink()) {
            deleteTree(e.absoluteFilePath());
        } else {
            QFile f(e.absoluteFilePath());
            if (!e.isSymLink())
                f.setPermissions(f.permissions() | QFileDevice::WriteUser);
            f.remove(); // a file that will not go is left, as are its folders
        }
    }
    // Fails quietly when something inside was left behind.
    QDir().rmdir(folder);
}

bool g_restartRequested = false;
QString g_versionMajor;
QString g_versionMinor;

} // namespace

void DeleteDirTree(const QString& folder) {
    deleteTree(QDir::fromNativeSeparators(folder));
}

void AskRestart(const QString& message, bool force) {
    if (!force) {
        const QString text =
            message.trimmed().isEmpty()
                ? QStringLiteral("您刚才所做的修改会在下次启动本软件后生效，要立即重启吗？")
                : message;
        if (!Prompter::current().ask(text, QStringLiteral("询问")))
            return;
    } else if (!message.trimmed().isEmpty()) {
        Prompter::current().message(Prompter::Icon::None, QStringLiteral("重启"), message);
    }
    SetRestartRequested(true);
    // Quitting the event loop lets the program block see RestartRequested() and start again.
    QCoreApplication::quit();
}

bool RestartRequested() {
    return g_restartRequested;
}

void SetRestartRequested(bool on) {
    g_restartRequested = on;
}

bool TrimWorkingSet() {
#ifdef __GLIBC__
    // Hands freed heap memory back to the system on glibc, then processes pending events; other
    // platforms report false.
    malloc_trim(0);
    QCoreApplication::processEvents();
    return true;
#else
    return false;
#endif
}

QString GetVersionText() {
#ifdef TVM_VERSION
    const QString text = QStringLiteral(TVM_VERSION);
#else
    const QString text = QCoreApplication::applicationVersion();
#endif
    const QVersionNumber v = QVersionNumber::fromString(text);
    if (v.isNull()) {
        g_versionMajor.clear();
        g_versionMinor.clear();
        return {};
    }
    const int a = v.segmentAt(0), b = v.segmentAt(1), c = v.segmentAt(2), d = v.segmentAt(3);
    g_versionMajor = QStringLiteral("%1.%2").arg(a).arg(b);
    g_versionMinor = QStringLiteral("%1.%2").arg(c).arg(d);
    return QStringLiteral("%1.%2 (%3:%4.%5)")
        .arg(a)
        .arg(b)
        .arg(QStringLiteral("Build"))
        .arg(c)
        .arg(d);
}

QString VersionMajorPart() {
    return g_versionMajor;
}

QString VersionMinorPart() {
    return g_versionMinor;
}
