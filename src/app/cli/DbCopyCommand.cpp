/*
 * Implements db-copy, which needs a server named in config/Database.ini. With --to it prepares the
 * database and writes the given new file through DatabaseCopy::toNewFile. Without --to it opens a
 * connection on DbFileName and copies the given file through intoServer. Either way, a Report of
 * per-table row counts is printed. The command exits 1 when the copy throws or the counts
 * disagree.
 */
#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DatabaseConfig.h"
#include "core/DatabaseCopy.h"
#include "core/TdmMain.h"

namespace {

const char* const DbCopyUsage =
    "db-copy 数据库文件.db | db-copy --to 新数据库文件.db [--app-dir 程序目录]";

void printCounts(const DatabaseCopy::Report& report, QTextStream& out) {
    out << "表\t原有行数\t复制后行数" << Qt::endl;
    // Lines follow the target list. A table with no source entry at the same index prints -1 as
    // its original count; for example, with 3 target tables and 2 source tables, the third line
    // shows -1.
    for (qsizetype i = 0; i < report.target.size(); ++i)
        out << report.target[i].first << '\t'
            << (i < report.source.size() ? report.source[i].second : -1) << '\t'
            << report.target[i].second << Qt::endl;
}

int runDbCopy(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    QStringList args = argsIn;
    if (!CliUseAppDir(args, err))
        return 1;
    const bool toFile = CliTakeFlag(args, QStringLiteral("--to"));
    if (args.size() != 1) {
        err << "用法：tovenmark-cli " << DbCopyUsage << Qt::endl;
        return 2;
    }
    // Checked before any connection or preparation, since both directions need the server.
    if (!DatabaseConfig::serverConfigured()) {
        err << "config/Database.ini 没有指定数据库服务器（Driver=QPSQL），无处复制。" << Qt::endl;
        return 1;
    }
    DatabaseCopy::Report report;
    try {
        if (toFile) {
            TdmMain::PrepareDatabase();
            report = DatabaseCopy::toNewFile(args.first());
        } else {
            QString error;
            if (!TdmMain::openConnection(DbFileName, &error))
                throw AppError(QStringLiteral("连接数据库失败，错误信息：\r") + error);
            report = DatabaseCopy::intoServer(args.first());
        }
    } catch (const AppError& e) {
        err << e.text() << Qt::endl << "数据复制失败！" << Qt::endl;
        return 1;
    }
    printCounts(report, out);
    if (!report.countsAgree()) {
        err << "复制前后的行数不一致！" << Qt::endl;
        return 1;
    }
    out << "成功复制 " << report.target.size() << " 个表。" << Qt::endl;
    return 0;
}

const CliCommand dbCopyCommand("db-copy", DbCopyUsage, runDbCopy);

} // namespace
