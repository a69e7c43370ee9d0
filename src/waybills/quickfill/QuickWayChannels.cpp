/*
 * Keeps the quick-fill channels in QuickWayDefine. Each row holds one line rule (FDefine) of a
 * channel (FName) at position FRow, and isDefault flags the preselected channel. Every function is
 * its own query or statement; only SetDefault and Renumber group theirs under a savepoint. Add
 * creates a channel with one empty rule at row 1, and SaveRow and RemoveRow edit single rows.
 * Renumber closes gaps so the rows run from 1 upward, which is the order Definitions hands to the
 * parser.
 */
#include "waybills/quickfill/QuickWayChannels.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlSavepoint.h"

QStringList QuickWayChannels::Names(QString* preselected) {
    // The query returns distinct name and flag pairs, so a channel whose rows disagree comes back
    // twice. contains keeps each name once, and the last row that has the flag set decides the
    // default.
    QSqlQuery q = OpenQuery(QStringLiteral("select distinct FName,isDefault from QuickWayDefine"));
    QStringList names;
    QString byDefault;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!names.contains(name))
            names.append(name);
        if (q.value(1).toInt() == 1)
            byDefault = name;
    }
    if (preselected) {
        // Without a flagged channel, "淘宝" is preselected if it exists, otherwise the first name,
        // or an empty string when there are no channels.
        if (byDefault.isEmpty())
            byDefault =
                names.contains(QStringLiteral("淘宝")) ? QStringLiteral("淘宝") : names.value(0);
        *preselected = byDefault;
    }
    return names;
}

bool QuickWayChannels::Exists(const QString& name) {
    return !IsQueryEmpty(QStringLiteral("select FName from QuickWayDefine where FName=?"), {name});
}

bool QuickWayChannels::IsBuiltIn(const QString& name) {
    for (const char* builtIn : {"淘宝", "拍拍", "有啊", "淘宝(发货管理)"})
        if (name == QString::fromUtf8(builtIn))
            return true;
    return false;
}

QStringList QuickWayChannels::Definitions(const QString& name) {
    QSqlQuery q = OpenQuery(
        QStringLiteral("select FDefine from QuickWayDefine where FName=? order by FRow"), {name});
    QStringList definitions;
    while (q.next())
        definitions.append(q.value(0).toString());
    return definitions;
}

bool QuickWayChannels::IsDefault(const QString& name) {
    QSqlQuery q = OpenQuery(
        QStringLiteral("select isDefault from QuickWayDefine where FName=? order by FRow"), {name});
    // Only the channel's lowest row is read, so its flag stands for the whole channel.
    return q.next() && q.value(0).toInt() == 1;
}

void QuickWayChannels::Add(const QString& name) {
    if (name.trimmed().isEmpty())
        throw AppError(QStringLiteral("通道名称不能为空！"));
    if (Exists(name))
        throw AppError(QStringLiteral("您输入的通道名称已存在，请更名！"));
    // A new channel starts with one empty rule at row 1 and is not the default.
    ExecSQLParams(QStringLiteral("insert into QuickWayDefine(FName,FRow,FDefine,isDefault)"
                                 "values(?,1,'',0)"),
                  {name});
}

void QuickWayChannels::CheckRemovable(const QString& name) {
    // Only the four built-in names are guarded, and Remove then deletes every row of the named
    // channel.
    if (IsBuiltIn(name))
        throw AppError(QStringLiteral("这是系统预置的快速通道格式，不允许删除！"));
}

void QuickWayChannels::Remove(const QString& name) {
    CheckRemovable(name);
    ExecSQLParams(QStringLiteral("delete from QuickWayDefine where FName=?"), {name});
}

void QuickWayChannels::SetDefault(const QString& name) {
    SqlSavepoint transaction;
    // Clearing every flag first leaves only the chosen channel's rows flagged; both updates are
    // committed together.
    ExecSQL(QStringLiteral("update QuickWayDefine set isDefault=0"));
    ExecSQLParams(QStringLiteral("update QuickWayDefine set isDefault=1 where FName=?"), {name});
    transaction.commit();
}

void QuickWayChannels::RestoreBuiltIn(const QString& name) {
    SchemaUpgrade::InstallQuickWaySet(name);
}

int QuickWayChannels::RowCount(const QString& name) {
    QSqlQuery q =
        OpenQuery(QStringLiteral("select count(*) from QuickWayDefine where FName=?"), {name});
    return q.next() ? q.value(0).toInt() : 0;
}

int QuickWayChannels::NextRow(const QString& name) {
    QSqlQuery q =
        OpenQuery(QStringLiteral("select max(FRow) from QuickWayDefine where FName=?"), {name});
    // max(FRow) of an empty channel is NULL, which toInt reads as 0, so the first row is 1. The
    // false branch covers a query that returns no row at all.
    return q.next() ? q.value(0).toInt() + 1 : 1;
}

void QuickWayChannels::SaveRow(const QString& name, int row, const QString& definition,
                               bool isNew) {
    if (isNew)
        ExecSQLParams(QStringLiteral("insert into QuickWayDefine(FName,FRow,FDefine,isDefault)"
                                     "values(?,?,?,?)"),
                      {name, row, definition, IsDefault(name) ? 1 : 0});
    else
        ExecSQLParams(
            QStringLiteral("update QuickWayDefine set FDefine=? where FName=? and FRow=?"),
            {definition, name, row});
}

void QuickWayChannels::RemoveRow(const QString& name, int row) {
    ExecSQLParams(QStringLiteral("delete from QuickWayDefine where FName=? and FRow=?"),
                  {name, row});
}

void QuickWayChannels::Renumber(const QString& name) {
    QSqlQuery q = OpenQuery(
        QStringLiteral("select FRow from QuickWayDefine where FName=? order by FRow"), {name});
    QList<int> rows;
    while (q.next())
        rows.append(q.value(0).toInt());
    // The rows are read before the savepoint, and the updates run in ascending order: 1, 3, 4
    // becomes 1, 2, 3, as 3 moves to 2 and then 4 moves to 3, each into a number already freed.
    SqlSavepoint transaction;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] != i + 1)
            ExecSQLParams(
                QStringLiteral("update QuickWayDefine set FRow=? where FName=? and FRow=?"),
                {i + 1, name, rows[i]});
    transaction.commit();
}
