#include "core/SchemaUpgrade.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlSavepoint.h"
#include "core/TdmMain.h"

#include <QDate>
#include <QSqlRecord>
#include <algorithm>
#include <functional>

namespace {

QStringList tableNames() {
    return SqlDialect::storedTableNames(connMain());
}

bool containsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

bool isUserName(const QString& name) {
    return name.left(5).compare(QLatin1String("user_"), Qt::CaseInsensitive) == 0;
}

QStringList columnNames(const QString& table) {
    QStringList names;
    QSqlQuery q = OpenQuery(QStringLiteral("select * from ") + SqlDialect::quoteIdentifier(table) +
                            QStringLiteral(" where 1=0"));
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    return names;
}

// Type and default of a user-defined column, from its stored dataType word.
bool userColumnType(const QString& dataType, QString* type, QString* def) {
    const QString t = dataType.trimmed().toLower();
    if (t == QLatin1String("varchar")) {
        *type = QStringLiteral("varchar(255)");
        *def = QStringLiteral("\"\"");
    } else if (t == QLatin1String("memo")) {
        *type = dataType.trimmed();
        *def = QStringLiteral("\"\"");
    } else if (t == QLatin1String("integer") || t == QLatin1String("money")) {
        *type = dataType.trimmed();
        *def = QStringLiteral("0");
    } else if (t == QLatin1String("datetime")) {
        *type = dataType.trimmed();
        *def = QStringLiteral("Date()");
    } else {
        return false;
    }
    return true;
}

// Rebuilds `table` with the same columns, rows, indexes and triggers, after
// `edit` has changed its CREATE text (SQLite cannot change a column's
// default in place).
void RebuildTable(const QString& table, const std::function<QString(const QString&)>& edit) {
    QSqlQuery q =
        OpenQuery(QStringLiteral(
                      "select sql from sqlite_master where type='table' and name=? collate nocase"),
                  {table});
    if (!q.next())
        throw AppError(QStringLiteral("表不存在：") + table);
    const QString createSql = q.value(0).toString();
    q.finish();
    QStringList extras;
    QSqlQuery x = OpenQuery(QStringLiteral("select sql from sqlite_master where type in "
                                           "('index','trigger') and tbl_name=? collate nocase "
                                           "and sql is not null"),
                            {table});
    while (x.next())
        extras.append(x.value(0).toString());
    x.finish();

    qint64 sequence = -1;
    QSqlQuery seq = OpenQuery(QStringLiteral("select seq from sqlite_sequence where name=? collate "
                                             "nocase"),
                              {table});
    if (seq.next())
        sequence = seq.value(0).toLongLong();
    seq.finish();

    const QString edited = edit(createSql);
    const qsizetype open = edited.indexOf(QLatin1Char('('));
    if (open < 0)
        throw AppError(QStringLiteral("无法重建表：") + table);
    const QString temp = table + QStringLiteral("_rebuild");
    const QString quotedTemp = SqlDialect::quoteIdentifier(temp);
    const QString quotedTable = SqlDialect::quoteIdentifier(table);

    SqlSavepoint transaction;
    if (TableExists(temp))
        ExecSQL(QStringLiteral("drop table ") + quotedTemp);
    ExecSQL(QStringLiteral("create table ") + quotedTemp + QLatin1Char(' ') + edited.mid(open));
    ExecSQL(QStringLiteral("insert into ") + quotedTemp + QStringLiteral(" select * from ") +
            quotedTable);
    ExecSQL(QStringLiteral("drop table ") + quotedTable);
    // Views that name the table must not stop the rename while it is away.
    SqlDialect::renameTable(connMain(), temp, table);
    for (const QString& sql : extras)
        ExecSQL(sql);
    // Numbers of deleted rows are not handed out again.
    if (sequence >= 0)
        ExecSQLParams(QStringLiteral("update sqlite_sequence set seq=max(seq,?) where name=? "
                                     "collate nocase"),
                      {sequence, table});
    transaction.commit();
}

struct QuickWaySet {
    const char* name;
    const char* statement;
    const char* define;
    bool bindName;
};

// The built-in rule rows. The commas are full-width; the spaces matter.
const QuickWaySet kQuickWaySets[] = {
    {"淘宝",
     "insert into QuickWayDefine(FName,FRow,FDefine,isDefault)values('淘宝',:FRow,:FDefine,0)",
     "{0} ，{4} ，{3}，{1} ，{5}", false},
    {"拍拍",
     "insert into QuickWayDefine(FName,FRow,FDefine,isDefault)values('拍拍',:FRow,:FDefine,0)",
     "{0}，{4}，{3}，{1}，{5}", false},
    {"淘宝(发货管理)",
     "insert into QuickWayDefine(FName,FRow,FDefine,isDefault)values(:FName,:FRow,:FDefine,0)",
     "{10}   {1}， {5}， {0}， {3}   {4}", true},
};

// Indexes for the lookups made on every save of a waybill: the number
// proposal (last number of a company, by number or by entry order), the
// recent-repeat check (recipient name or customer ID, by date) and the
// goods lines of one waybill. Their text columns compare without regard to
// case, and an index takes the collation of its column, so `=` on them can
// use it.
struct IndexDef {
    const char* table;
    const char* name;
    QStringList columns;
};

const IndexDef kIndexes[] = {
    {"expressList", "expressList_shipType_FNo", {"shipType", "FNo"}},
    {"expressList", "expressList_shipType_ID", {"shipType", "ID"}},
    {"expressList", "expressList_toName", {"toName"}},
    {"expressList", "expressList_clientID", {"clientID"}},
    {"expressList", "expressList_FDate", {"FDate"}},
    {"expressDetail", "expressDetail_ListID", {"ListID"}},
    {"printLog", "printLog_ListID", {"ListID"}},
};

// The indexes of kIndexes the database does not have yet.
QList<const IndexDef*> missingIndexes() {
    const QStringList present = SqlDialect::indexNames(connMain());
    QList<const IndexDef*> missing;
    for (const IndexDef& index : kIndexes)
        if (!containsName(present, QString::fromLatin1(index.name)))
            missing << &index;
    return missing;
}

void createIndex(const IndexDef& index) {
    QStringList quoted;
    for (const QString& column : index.columns)
        quoted << SqlDialect::quoteIdentifier(column);
    ExecSQL(QStringLiteral("create index if not exists ") +
            SqlDialect::quoteIdentifier(QString::fromLatin1(index.name)) + QStringLiteral(" on ") +
            SqlDialect::quoteIdentifier(QString::fromLatin1(index.table)) + u'(' +
            quoted.join(u',') + u')');
}

// The waybill being edited lives in a table of each connection's own (made
// by CreateStagingTable), so that two programs, or a window and the command
// line, never empty each other's. Older versions kept one in the file,
// shared by all; it is dropped.
const QString StagingTable = QStringLiteral("expressList_Edit");

bool isStagingTable(const QString& name) {
    return name.compare(StagingTable, Qt::CaseInsensitive) == 0;
}

// Repairs of data older versions left; each runs only where its condition
// finds a row, so a start that has nothing to repair writes nothing.
void fixUp(const QString& table, const QString& change, const QString& condition) {
    if (!IsQueryEmpty(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") +
                      condition + QStringLiteral(" limit 1")))
        ExecSQL(change + QStringLiteral(" where ") + condition);
}

QDate shortDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QLatin1String(DateFormats::ShortDate));
}

} // namespace

QStringList SchemaUpgrade::FixedDefinitions() {
    return {
        QStringLiteral(
            "ppvchfmt=id Counter not null,FCode VarChar(50) null default \"\","
            "FFlag VarChar(50) null default \"\",FCtrlName VarChar(50) null default \"\","
            "FCaption VarChar(255) null default \"\",FFml VarChar(255) null default \"\","
            "FPic VarChar(50) null default \"\",FSuffix VarChar(255) null default \"\","
            "FLeft Integer null default 0,FTop Integer null default 0,"
            "FWidth Integer null default 0,FHeight Integer null default 0,"
            "FAlign smallint null default 0,FLayout smallint null default 0,"
            "FFntName VarChar(50) null default \"\",FFntColor Integer null default 0,"
            "FFntHeight smallint null default 0,FFntStyle smallint null default 0,"
            "FTtlFntName VarChar(50) null default \"\",FTtlFntColor Integer null default 0,"
            "FTtlFntHeight smallint null default 0,FTtlFntStyle smallint null default 0,"
            "FBodyRowCount Integer null default 0,FClmFlag smallint null default 0,"
            "FAuxCap VarChar(200) null default \"\",FCapAlign smallint null default 0,"
            "FAutoSize VarChar(1) null default \"\",FTransParent VarChar(1) null default \"\","
            "FLineTop VarChar(1) null default \"\",FLineLeft VarChar(1) null default \"\","
            "FLineBot VarChar(1) null default \"\",FLineRht VarChar(1) null default \"\","
            "FReqSum VarChar(1) null default \"\",FollowGrid VarChar(1) null default \"\","
            "Primary Key(id)"),
        QStringLiteral(
            "ppvchfmt_BarCode=FCode varchar(50) null default \"\","
            "FFlag varchar(50) null default \"\",FType varchar(50) null default \"\","
            "checkChar varchar(1) null default \"\",showCode varchar(1) null default \"\","
            "tallGuardBars varchar(1) null default \"\",Primary Key(FCode,FFlag)"),
        QStringLiteral("pppgsets=id Counter not null,FCode VarChar(50) not null default \"\","
                       "FFlag VarChar(50) not null default \"\","
                       "FValue VarChar(252) not null default \"\",Primary Key(id)"),
        QStringLiteral("comsys=id Counter not null,ParName VarChar(50) null default \"\","
                       "ParVal VarChar(255) null default \"\",Primary Key(id)"),
        QStringLiteral(
            "expressList=ID Counter not null,shipType byte null default 0,"
            "FNo VarChar(20) null default \"\",FDate DateTime null default Date(),"
            "fromAdd VarChar(255) null default \"\",fromName VarChar(50) null default \"\","
            "fromMPhone VarChar(50) null default \"\",fromZip VarChar(20) null default \"\","
            "fromUNMPhone VarChar(50) null default \"\",fromUnit VarChar(255) null default \"\","
            "fromCity VarChar(20) null default \"\",fromMemo VarChar(255) null default \"\","
            "toAdd VarChar(255) null default \"\",toName VarChar(50) null default \"\","
            "toUnMPhone VarChar(50) null default \"\",toMphone VarChar(50) null default \"\","
            "toZip VarChar(20) null default \"\",toCity VarChar(50) null default \"\","
            "toUnit VarChar(255) null default \"\",FMemo VarChar(255) null default \"\","
            "FMemo2 VarChar(255) null default \"\",innerGoods VarChar(100) null default \"\","
            "clientID VarChar(50) null default \"\",Primary Key(ID)"),
        QStringLiteral("expressDetail=ID Counter not null,ListID integer null default 0,"
                       "Primary Key(ID)"),
        QStringLiteral("fmtType=ID Counter not null,FName VarChar(50) null default \"\","
                       "isDefault byte null default 0,Primary Key(ID)"),
        QStringLiteral(
            "fromInfo=ID Counter not null,FName VarChar(20) null default \"\","
            "fromAdd VarChar(255) null default \"\",fromUnit VarChar(255) null default \"\","
            "fromName VarChar(50) null default \"\",fromUNMPhone VarChar(50) null default \"\","
            "fromMPhone VarChar(50) null default \"\",fromZip VarChar(20) null default \"\","
            "isDefault byte null default 0,fromCity VarChar(50) null default \"\","
            "fromMemo VarChar(255) null default \"\",Primary Key(ID)"),
        QStringLiteral("QuickWayDefine=FName VarChar(50) not null default \"\","
                       "FRow byte not null default 0,FDefine VarChar(255) null default \"\","
                       "isDefault byte null default 0,Primary Key(FName, FRow)"),
        QStringLiteral(
            "toInfo=id Counter not null,FType VarChar(50) null default \"\","
            "toName VarChar(50) null default \"\",toAdd VarChar(255) null default \"\","
            "toUnit VarChar(255) null default \"\",toCity VarChar(50) null default \"\","
            "toUnMPhone VarChar(50) null default \"\",toMphone VarChar(50) null default \"\","
            "toZip VarChar(20) null default \"\",clientID VarChar(50) null default \"\","
            "Primary Key(id)"),
        QStringLiteral("shipType=ID byte not null,shipName varchar(50) null default \"\","
                       "traceExpressUrl varchar(255) null default \"\","
                       "isDefault byte null default 0,Primary Key(ID)"),
        QStringLiteral(
            "customField=tableName varchar(50) not null default \"\","
            "fieldName varchar(50) not null default \"\","
            "fieldCaption varchar(20) null default \"\",dataType varchar(50) null default \"\","
            "fieldType byte null default 0,expression varchar(255) null default \"\","
            "Primary Key(tableName,fieldName)"),
        // The print log: a row per waybill (ListID) per job that reached a
        // printer or a file (FTarget).
        QStringLiteral("printLog=ID Counter not null,ListID integer null default 0,"
                       "FTime DateTime null default Date(),FTemplate VarChar(50) null default \"\","
                       "FTarget VarChar(255) null default \"\",FCopies integer null default 1,"
                       "Primary Key(ID)"),
    };
}

QString SchemaUpgrade::Definition(const QString& table) {
    for (const QString& line : std::as_const(SchemaDefs)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(table, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void SchemaUpgrade::SetDefinition(const QString& table, const QString& definition) {
    for (QString& line : SchemaDefs) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(table, Qt::CaseInsensitive) == 0) {
            line = line.left(eq + 1) + definition;
            return;
        }
    }
    SchemaDefs.append(table + QLatin1Char('=') + definition);
}

void SchemaUpgrade::BuildDefinitions() {
    SchemaDefs = FixedDefinitions();

    if (TableExists(QStringLiteral("customField"))) {
        // Column items per table, in the order of the rows.
        QStringList tables;
        QList<QString> items;
        QSqlQuery q =
            OpenQuery(QStringLiteral("select * from customField order by tableName,fieldName"));
        while (q.next()) {
            const QString table = q.value(QStringLiteral("tableName")).toString().trimmed();
            const QString field = q.value(QStringLiteral("fieldName")).toString().trimmed();
            QString type, def;
            // Only names that are safe to put into a statement become columns,
            // and only user_ names, the ones a later start may drop again; the
            // window that records them makes nothing else.
            if (!SqlDialect::isPlainIdentifier(table) || !SqlDialect::isPlainIdentifier(field) ||
                !isUserName(field) || Definition(table).isEmpty() ||
                !userColumnType(q.value(QStringLiteral("dataType")).toString(), &type, &def))
                continue;
            qsizetype at = -1;
            for (qsizetype i = 0; i < tables.size(); ++i)
                if (tables[i].compare(table, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at < 0) {
                tables.append(table);
                items.append(QString());
                at = tables.size() - 1;
            }
            items[at] += field + QLatin1Char(' ') + type + QStringLiteral(" null default ") + def +
                         QLatin1Char(',');
            const int fieldType = q.value(QStringLiteral("fieldType")).toInt();
            if (fieldType == 1 || fieldType == 2)
                SchemaDefs.append(field +
                                  QStringLiteral("=ID Counter not null,"
                                                 "FCode VarChar(10) null default \"\",FName ") +
                                  type + QStringLiteral(" null default ") + def +
                                  QStringLiteral(",Primary Key(ID)"));
        }
        for (qsizetype i = 0; i < tables.size(); ++i) {
            QString definition = Definition(tables[i]);
            qsizetype p = definition.indexOf(QLatin1String("primary"), 0, Qt::CaseInsensitive);
            if (p < 0)
                p = definition.size();
            definition.insert(p, items[i]);
            SetDefinition(tables[i], definition);
        }
    }

    QString edit = Definition(QStringLiteral("expressList"));
    const qsizetype c = edit.indexOf(QLatin1String("Counter"), 0, Qt::CaseInsensitive);
    if (c >= 0)
        edit.replace(c, 7, QStringLiteral("integer"));
    SchemaDefs.append(StagingTable + QLatin1Char('=') + edit);
}

SchemaUpgrade::Steps SchemaUpgrade::PendingSteps() {
    Steps steps;
    const QStringList existing = tableNames();
    for (const QString& line : std::as_const(SchemaDefs)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq);
        const QString definition = line.mid(eq + 1).trimmed();
        const QString quoted = SqlDialect::quoteIdentifier(name);
        if (isStagingTable(name)) {
            if (containsName(existing, name))
                steps << [quoted] { ExecSQL(QStringLiteral("drop table ") + quoted); };
        } else if (!containsName(existing, name)) {
            steps << [name, definition] { ExecSQL(SqlDialect::createTableSql(name, definition)); };
        } else {
            TableSteps(name, definition, columnNames(name), steps);
        }
    }
    for (const IndexDef* index : missingIndexes())
        steps << [index] { createIndex(*index); };
    for (const QString& table : existing)
        if (isUserName(table) && Definition(table).isEmpty())
            steps << [table] {
                ExecSQL(QStringLiteral("drop table ") + SqlDialect::quoteIdentifier(table));
            };
    return steps;
}

void SchemaUpgrade::ApplyDefinitions() {
    ApplyTableChanges();
    CreateStagingTable();
}

void SchemaUpgrade::ApplyTableChanges() {
    if (TablesUpToDate())
        return;
    // One transaction: a refused statement leaves the tables as they were
    // rather than half changed (and the many small changes need one sync).
    // The steps are worked out again under its lock, since another program
    // may have made them meanwhile.
    SqlSavepoint transaction;
    for (const Step& step : PendingSteps())
        step();
    transaction.commit();
}

bool SchemaUpgrade::TablesUpToDate() {
    return PendingSteps().isEmpty();
}

void SchemaUpgrade::CreateStagingTable() {
    ExecSQL(SqlDialect::createTableSql(StagingTable, Definition(StagingTable), true));
}

void SchemaUpgrade::TableSteps(const QString& table, const QString& definition,
                               QStringList existing, Steps& steps) {
    for (const QString& item : SqlDialect::splitItems(definition)) {
        // The key of an existing table is never changed here.
        if (SqlDialect::isKeyItem(item))
            break;
        const QString name = item.section(QLatin1Char(' '), 0, 0).trimmed();
        bool found = false;
        for (qsizetype i = 0; i < existing.size(); ++i) {
            if (existing[i].compare(name, Qt::CaseInsensitive) == 0) {
                existing.removeAt(i);
                found = true;
                break;
            }
        }
        // A present column keeps its type: SQLite does not hold text to its
        // declared size, so a widened VarChar needs no change.
        if (!found)
            steps << [table, item] { AddColumn(table, item); };
    }
    for (const QString& name : std::as_const(existing))
        if (isUserName(name) && SqlDialect::isPlainIdentifier(name))
            steps << [table, name] {
                ExecSQL(QStringLiteral("alter table ") + SqlDialect::quoteIdentifier(table) +
                        QStringLiteral(" drop column ") + SqlDialect::quoteIdentifier(name));
            };
}

void SchemaUpgrade::AddColumn(const QString& table, const QString& item) {
    const SqlDialect::ColumnItem column = SqlDialect::parseColumn(item);
    // A server can set a column's default after adding it, which keeps the
    // rows already there at null without a rebuild.
    if (SqlDialect::isServer(connMain()) && !column.defaultValue.isEmpty() && !column.notNull) {
        for (const QString& sql : SqlDialect::addColumnWithLaterDefaultSql(table, column))
            ExecSQL(sql);
        return;
    }
    // SQLite shows an added column's default in the rows that were there
    // before, and refuses a default such as the current date outright. Rows
    // that existed keep null in a new column (the fix-ups rely on that), so
    // such a column is added without its default, which a rebuild then puts
    // into the table's definition.
    const bool hasRows =
        !IsQueryEmpty(QStringLiteral("select 1 from ") + SqlDialect::quoteIdentifier(table) +
                      QStringLiteral(" limit 1"));
    // A NOT NULL column cannot leave them null: they take its default.
    if (column.defaultValue.isEmpty() || column.notNull ||
        (!hasRows && !SqlDialect::defaultNeedsRebuild(column))) {
        ExecSQL(SqlDialect::addColumnSql(table, column));
        return;
    }
    const QString added = SqlDialect::addColumnSql(table, column, true);
    ExecSQL(added);
    SqlDialect::ColumnItem bare = column;
    bare.defaultValue.clear();
    const QString plain = SqlDialect::columnSql(bare) + QStringLiteral(" DEFAULT NULL");
    const QString wanted = SqlDialect::columnSql(column);
    RebuildTable(table, [&](const QString& createSql) {
        QString sql = createSql;
        const qsizetype at = sql.lastIndexOf(plain);
        if (at < 0)
            throw AppError(QStringLiteral("无法设置默认值：") + table + QLatin1Char('.') +
                           column.name);
        sql.replace(at, plain.size(), wanted);
        return sql;
    });
}

QString SchemaUpgrade::GetPrimaryKeyColumns(const QString& table) {
    QList<SqlDialect::TableColumn> key = SqlDialect::tableColumns(connMain(), table);
    key.removeIf([](const SqlDialect::TableColumn& c) { return c.keyPosition == 0; });
    std::sort(key.begin(), key.end(),
              [](const auto& a, const auto& b) { return a.keyPosition < b.keyPosition; });
    QStringList cols;
    for (const SqlDialect::TableColumn& c : key)
        cols.append(c.name);
    return cols.join(QLatin1Char(','));
}

void SchemaUpgrade::InstallQuickWaySet(const QString& name, const QString& version) {
    const QString sysPar = AppDir + QStringLiteral("SysPar.ini");
    const QString key = name + QStringLiteral("_LastVer");
    if (!version.trimmed().isEmpty()) {
        const QDate stored = shortDate(ReadIniString(sysPar, QStringLiteral("QuickWayDefine"), key,
                                                     QStringLiteral("2005-1-1")));
        const QDate wanted = shortDate(version);
        if (!wanted.isValid())
            throw AppError(QStringLiteral("无效的日期：") + version);
        // A stored value that is no date counts as older than any release.
        if (stored.isValid() && !(wanted > stored))
            return;
    }
    {
        SqlSavepoint transaction;
        ExecSQLParams(QStringLiteral("delete from QuickWayDefine where FName=:FName"), {name});
        for (const QuickWaySet& set : kQuickWaySets) {
            if (QString::fromUtf8(set.name) != name)
                continue;
            QVariantList values;
            if (set.bindName)
                values.append(name);
            values << 1 << QString::fromUtf8(set.define);
            ExecSQLParams(QString::fromUtf8(set.statement), values);
        }
        transaction.commit();
    }
    if (!version.trimmed().isEmpty())
        WriteIniStrings(sysPar, QStringLiteral("QuickWayDefine"), {key}, {version});
}

void SchemaUpgrade::FixUps() {
    // The two legacy-key repairs of older Jet files (a key on expressList.FNo
    // or fromInfo.FName) have nothing to do here: every table of this
    // database was created by this program with its key on ID.
    InstallQuickWaySet(QStringLiteral("淘宝"), QStringLiteral("2009-2-17"));
    InstallQuickWaySet(QStringLiteral("拍拍"), QStringLiteral("2010-10-24"));
    InstallQuickWaySet(QStringLiteral("淘宝(发货管理)"), QStringLiteral("2009-12-31"));
    fixUp(QStringLiteral("QuickWayDefine"), QStringLiteral("delete from QuickWayDefine"),
          QStringLiteral("FName='有啊'"));
    if (FieldExists(false, QStringLiteral("ppvchfmt"), QStringLiteral("FLayout")))
        fixUp(QStringLiteral("ppvchfmt"), QStringLiteral("update ppvchfmt set FLayout=1"),
              QStringLiteral("FLayout is null"));
    fixUp(QStringLiteral("ppvchfmt"), QStringLiteral("delete from ppvchfmt"),
          QStringLiteral("mid(FFlag,1,1) in ('1','2') and FCtrlName='ggdVch'"));
    fixUp(QStringLiteral("expressList"), QStringLiteral("update expressList set shipType=0"),
          QStringLiteral("shipType is null"));
}
