/*
 * Keeps print templates in the database. fmtType holds each template's ID, name and default flag.
 * The element table holds one row per page, grid, grid column, label, barcode and picture under
 * the code DocumentKind_<id>, and the barcode table holds each barcode's settings keyed by code
 * and flag. Page settings and the background image name are kept as settings under "VCH" plus the
 * upper-case code. load reads rows ordered by FFlag so grids come before their columns, and save
 * rewrites every non-page row inside one savepoint. Codes are compared upper-cased throughout.
 */
#include "printing/template/TemplateStore.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/FileWriteError.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SqlExec.h"
#include "core/SqlSavepoint.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateColumns.h"
#include "printing/template/TemplateStorePictures.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

// Barcode settings table: one row per barcode, joined to its element row by code and the shared
// "L01_<n>" flag.
const QString kBarcodeTable = TemplateStore::ElementTable + QStringLiteral("_BarCode");
// A background picture larger than this is not a scanned form.
constexpr qint64 kMaxBackgroundBytes = 64 * 1024 * 1024;

// Every statement in this file goes through here, so a null QString parameter is always bound as
// an empty string. Other types pass unchanged.
QSqlQuery run(const QString& sql, QVariantList values = {}) {
    // A null text would be stored as NULL and never equal ''.
    for (auto& v : values)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    return SqlExec(sql, values);
}

// Reads the columns of a table into an element.
template <class T>
void readColumns(T& element, const std::vector<TemplateColumn<T>>& columns, const QSqlRecord& row) {
    // Columns without a setter are write-only. A column missing from the record leaves the
    // element's current value, so older tables still load.
    for (const auto& c : columns) {
        if (!c.set)
            continue;
        const int i = row.indexOf(QLatin1String(c.name));
        if (i >= 0)
            c.set(element, row.value(i));
    }
}

// Inserts one row: FCode, FFlag, then the given leading values and columns.
template <class T>
void insertRow(const QString& table, const QString& code, const QString& flag,
               const std::vector<std::pair<QString, QVariant>>& leading, const T& element,
               const std::vector<TemplateColumn<T>>& columns) {
    // Names and values are built side by side, with one "?" per name. With two leading pairs and
    // five columns, that is nine placeholders bound in the same order.
    QStringList names{QStringLiteral("FCode"), QStringLiteral("FFlag")};
    QVariantList values{code, flag};
    for (const auto& [name, value] : leading) {
        names << name;
        values << value;
    }
    for (const auto& c : columns) {
        names << QLatin1String(c.name);
        values << c.get(element);
    }
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    run(QStringLiteral("insert into %1(%2) values(%3)")
            .arg(table, names.join(u','), marks.join(u',')),
        values);
}

// Margins are kept with four decimals; the stored unit is a millionth.
// Settings values are not null in the table.
QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Rounds to four decimals, then scales to millionths: 12.34567 mm gives llround(123456.7) =
// 123457, times 100 = 12345700.
qint64 storedMargin(double mm) {
    return std::llround(mm * 10000.0) * 100;
}
double loadedMargin(const QVariant& v) {
    // Four decimals, as the margin fields keep them.
    return std::round(v.toLongLong() / 100.0) / 10000.0;
}

bool fileExists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

// Dispatches on the trimmed flag. "0" is the page, "1" a grid, "2…" a grid column, "3" a label,
// "L01_…" a barcode and "IMG01_…" a picture. Rows with any other flag are ignored.
void loadRow(Template& t, const QString& flag, const QSqlRecord& row) {
    const auto value = [&row](const char* name) { return row.value(QLatin1String(name)); };
    if (flag == u"0") {
        const QString caption = value("FCaption").toString().trimmed();
        if (!caption.isEmpty())
            t.page.caption = caption;
        // The page row reuses the box columns for margins: FWidth holds the right margin and
        // FHeight the bottom one.
        t.page.marginLeft = loadedMargin(value("FLeft"));
        t.page.marginTop = loadedMargin(value("FTop"));
        t.page.marginRight = loadedMargin(value("FWidth"));
        t.page.marginBottom = loadedMargin(value("FHeight"));
        t.page.pagePerLeaf = std::max(1, value("FBodyRowCount").toInt());
        t.page.prePrinted = false;
    } else if (flag == u"1") {
        TemplateGrid g;
        readColumns(g, GridColumns(), row);
        t.add(std::move(g));
    } else if (flag.startsWith(u'2')) {
        // A column finds its grid by name, so it is dropped when no grid row with that FCtrlName
        // was loaded before it. The FFlag ordering in load puts "1" rows first.
        TemplateGrid* g = t.findGrid(value("FCtrlName").toString().trimmed());
        if (!g)
            return;
        TemplateGridColumn c;
        readColumns(c, GridColumnColumns(), row);
        g->columns.push_back(std::move(c));
    } else if (flag == u"3") {
        TemplateLabel l;
        readColumns(l, LabelColumns(), row);
        l.transparent = true;
        t.add(std::move(l));
    } else if (flag.startsWith(QLatin1String("L01_"))) {
        TemplateBarcode b;
        readColumns(b, BarcodeColumns(), row);
        // Settings are matched on the barcode's exact flag. Without a settings row, the barcode
        // keeps what BarcodeColumns set.
        QSqlQuery s = run(
            QStringLiteral("select * from %1 where upper(FCode)=? and FFlag=?").arg(kBarcodeTable),
            {t.code, value("FFlag").toString()});
        if (s.next())
            readColumns(b, BarcodeSettingColumns(), s.record());
        t.add(std::move(b));
    } else if (flag.startsWith(QLatin1String("IMG01_"))) {
        TemplatePicture p;
        readColumns(p, PictureColumns(), row);
        // The stored value is a name resolved through TemplateStorePictures. A picture whose file
        // is gone is left out of the template rather than added with a broken path.
        p.path = p.path.isEmpty() ? QString() : TemplateStorePictures::path(p.path);
        if (!p.path.isEmpty() && fileExists(p.path))
            t.add(std::move(p));
    }
}

} // namespace

QString TemplateEntry::code() const {
    return TemplateStore::codeFor(id);
}

QString TemplateStore::codeFor(int templateId) {
    return DocumentKind + u'_' + QString::number(templateId);
}

QString TemplateStore::settingsFlag(const QString& code) {
    return QStringLiteral("VCH") + code.toUpper();
}

Template TemplateStore::load(const QString& code) {
    return load(code, LoadOptions{});
}

QString TemplateStore::tooLargeText(qsizetype rows) {
    return QStringLiteral("该打印格式有%1个项目，超过了一个打印格式最多%2个项目的限制，无法打开！")
        .arg(rows)
        .arg(MaxRows);
}

qsizetype TemplateStore::rowCount(const Template& t) {
    // One row for the page, one per element, and one more per grid column. Two labels plus a grid
    // with three columns give 1 + 2 + 1 + 3 = 7.
    qsizetype rows = 1;
    for (const TemplateElement& e : t.elements())
        rows += 1 + (e.grid() ? qsizetype(e.grid()->columns.size()) : 0);
    return rows;
}

Template TemplateStore::load(const QString& code, const LoadOptions& options) {
    Template t;
    // Codes are stored and compared upper-case and trimmed, so "doc_5 " and "DOC_5" load the same
    // template.
    t.code = code.trimmed().toUpper();
    QSqlQuery size = run(
        QStringLiteral("select count(*) from %1 where upper(FCode)=?").arg(ElementTable), {t.code});
    // The count is checked before any row is read, so an oversized template throws without
    // building anything.
    if (const qlonglong rows = size.next() ? size.value(0).toLongLong() : 0; rows > MaxRows)
        throw AppError(tooLargeText(rows));

    // String order on FFlag gives "0", "1", "2xxxxx", "3", then "IMG01_…" and "L01_…", because
    // digits sort before letters. id keeps insertion order within each flag.
    QSqlQuery q = run(QStringLiteral("select * from %1 where upper(FCode)=? order by FFlag, id")
                          .arg(ElementTable),
                      {t.code});
    while (q.next()) {
        const QSqlRecord row = q.record();
        loadRow(t, row.value(QStringLiteral("FFlag")).toString().trimmed(), row);
    }

    for (auto& e : t.elements()) {
        TemplateBox& b = e.box();
        // Negative positions are clamped to 0. Grid sizes are recomputed from their columns rather
        // than trusted from the row.
        b.left = std::max(0, b.left);
        b.top = std::max(0, b.top);
        if (auto* g = e.grid())
            g->recomputeSize();
    }

    t.pageSettings = readPageSettings(t.code);
    t.backgroundFile =
        ReadPgSet(QStringLiteral("BACKGROUNDIMAGE"), settingsFlag(t.code), QStringLiteral(""))
            .trimmed();
    // A download is tried only when a background is named, fetching is enabled, the file is not
    // already in ImagesDir, and a URL prefix is configured. Whether it succeeds or not,
    // backgroundFile stays as read.
    if (!t.backgroundFile.isEmpty() && options.fetchBackground && backgroundPath(t).isEmpty()) {
        const QString prefix =
            ReadPgSet(QStringLiteral("BACKGROUNDIMAGE_URL"), QStringLiteral(""), {}).trimmed();
        if (!prefix.isEmpty())
            fetchBackground(prefix, t.backgroundFile, options.fetchTimeoutMs);
    }
    return t;
}

void TemplateStore::save(const Template& t) {
    const QString code = t.code.trimmed().toUpper();
    if (code.isEmpty())
        throw AppError(QStringLiteral("打印格式代码为空，不能保存。"));

    // The settings write at the end shares connMain, so it is inside too.
    SqlSavepoint transaction;
    try {
        // Deletes every row except page rows (FFlag '0'), then all barcode settings. It then trims
        // the page rows down to the one with the lowest id, so the update below touches at most
        // one row.
        run(QStringLiteral("delete from %1 where upper(FCode)=? and (FFlag is null or FFlag<>?)")
                .arg(ElementTable),
            {code, QStringLiteral("0")});
        run(QStringLiteral("delete from %1 where upper(FCode)=?").arg(kBarcodeTable), {code});
        // Older saves may have left more than one page row; keep the first.
        run(QStringLiteral("delete from %1 where upper(FCode)=? and id<>(select min(id) from %1 "
                           "where upper(FCode)=?)")
                .arg(ElementTable),
            {code, code});

        // The order must match the update and insert column lists: FFlag, FLeft, FTop, FWidth,
        // FHeight, FBodyRowCount, FTransParent.
        const QVariantList pageValues{QStringLiteral("0"),
                                      storedMargin(t.page.marginLeft),
                                      storedMargin(t.page.marginTop),
                                      storedMargin(t.page.marginRight),
                                      storedMargin(t.page.marginBottom),
                                      std::max(1, t.page.pagePerLeaf),
                                      TemplateFlagText(t.page.prePrinted)};
        QSqlQuery existing = run(
            QStringLiteral("select FCode from %1 where upper(FCode)=? limit 1").arg(ElementTable),
            {code});
        // After the deletes, any remaining row is the single page row. It is updated in place,
        // keeping its id; otherwise a new page row is inserted.
        if (existing.next()) {
            QVariantList values{code};
            values << pageValues << code;
            run(QStringLiteral("update %1 set FCode=?,FFlag=?,FLeft=?,FTop=?,FWidth=?,FHeight=?,"
                               "FBodyRowCount=?,FTransParent=? where upper(FCode)=?")
                    .arg(ElementTable),
                values);
        } else {
            QVariantList values{code};
            values << pageValues;
            run(QStringLiteral("insert into %1(FCode,FFlag,FLeft,FTop,FWidth,FHeight,"
                               "FBodyRowCount,FTransParent) values(?,?,?,?,?,?,?,?)")
                    .arg(ElementTable),
                values);
        }

        const auto& elements = t.elements();
        for (int i = 0; i < int(elements.size()); ++i) {
            const TemplateElement& e = elements[i];
            if (const auto* l = e.label()) {
                insertRow(ElementTable, code, QStringLiteral("3"), {}, *l, LabelColumns());
            } else if (const auto* g = e.grid()) {
                insertRow(ElementTable, code, QStringLiteral("1"), {}, *g, GridColumns());
                // Column flags are "2" plus the index padded to five digits: j = 3 gives "200003".
                // String ordering on load therefore keeps columns in order up to index 99999.
                for (int j = 0; j < int(g->columns.size()); ++j)
                    insertRow(ElementTable, code,
                              QStringLiteral("2%1").arg(j, 5, 10, QLatin1Char('0')),
                              {{QStringLiteral("FCtrlName"), g->name}}, g->columns[j],
                              GridColumnColumns());
            } else if (const auto* b = e.barcode()) {
                // The element's index makes the flag unique within the template. The same flag is
                // written to both tables so loadRow and elementRows can pair the rows.
                const QString flag = QStringLiteral("L01_") + QString::number(i);
                insertRow(ElementTable, code, flag, {}, *b, BarcodeColumns());
                insertRow(kBarcodeTable, code, flag, {}, *b, BarcodeSettingColumns());
            } else if (const auto* p = e.picture()) {
                // Pictures whose file no longer exists are not written. adopt gives the name
                // stored in FPic in place of the full path.
                if (!p->path.trimmed().isEmpty() && fileExists(p->path.trimmed())) {
                    TemplatePicture stored = *p;
                    stored.path = TemplateStorePictures::adopt(p->path.trimmed());
                    insertRow(ElementTable, code, QStringLiteral("IMG01_"), {}, stored,
                              PictureColumns());
                }
            }
        }
        // Written before commit, inside the same savepoint, so the background name goes in with
        // the element rows.
        WritePgSet(QStringLiteral("BACKGROUNDIMAGE"), settingsFlag(code),
                   nonNull(t.backgroundFile));
        transaction.commit();
    } catch (const AppError&) {
        // AppError passes through unchanged; any other standard exception is rethrown as AppError
        // with its what() text, so callers catch one type.
        throw;
    } catch (const std::exception& ex) {
        throw AppError(QString::fromUtf8(ex.what()));
    }
}

bool TemplateStore::saveWithPrompt(const Template& t) {
    try {
        save(t);
        return true;
    } catch (const AppError& err) {
        // The error text is shown only if the user answers yes; either way the result is false.
        if (Prompter::current().ask(QStringLiteral("报表格式保存失败，是否查看错误信息？"),
                                    QStringLiteral("错误")))
            Prompter::current().message(Prompter::Icon::None, QStringLiteral("Morrowin软件"),
                                        err.text());
        return false;
    }
}

void TemplateStore::updatePageMargins(const QString& code, std::optional<double> topMm,
                                      std::optional<double> leftMm) {
    QStringList sets;
    QVariantList values;
    if (topMm) {
        sets << QStringLiteral("FTop=?");
        values << storedMargin(*topMm);
    }
    if (leftMm) {
        sets << QStringLiteral("FLeft=?");
        values << storedMargin(*leftMm);
    }
    // With neither margin given, nothing is run. Otherwise only the page row (FFlag '0') of that
    // code is changed.
    if (sets.isEmpty())
        return;
    values << code.trimmed().toUpper() << QStringLiteral("0");
    run(QStringLiteral("update %1 set %2 where upper(FCode)=? and FFlag=?")
            .arg(ElementTable, sets.join(u',')),
        values);
}

TemplatePageSettings TemplateStore::readPageSettings(const QString& code) {
    const QString flag = settingsFlag(code);
    TemplatePageSettings s;
    // Each field's default value is passed as the fallback, so a setting missing from the table
    // keeps the default.
    s.printerName = ReadPgSet(QStringLiteral("PRINTERNAME"), flag, s.printerName);
    s.paperSize = ReadPgSet(QStringLiteral("PAPERSIZE"), flag, s.paperSize);
    s.paperWidth = ReadPgSet(QStringLiteral("PAPERWIDTH"), flag, s.paperWidth);
    s.paperLength = ReadPgSet(QStringLiteral("PAPERLENGTH"), flag, s.paperLength);
    s.orientation = ReadPgSet(QStringLiteral("ORIENTATION"), flag, s.orientation);
    s.autoPageMargin = ReadPgSet(QStringLiteral("AUTOPAGEMGN"), flag, s.autoPageMargin);
    return s;
}

void TemplateStore::writePageSettings(const QString& code, const TemplatePageSettings& s) {
    const QString flag = settingsFlag(code);
    WritePgSet(QStringLiteral("PRINTERNAME"), flag, nonNull(s.printerName));
    WritePgSet(QStringLiteral("PAPERSIZE"), flag, nonNull(s.paperSize));
    WritePgSet(QStringLiteral("PAPERWIDTH"), flag, nonNull(s.paperWidth));
    WritePgSet(QStringLiteral("PAPERLENGTH"), flag, nonNull(s.paperLength));
    WritePgSet(QStringLiteral("ORIENTATION"), flag, nonNull(s.orientation));
    WritePgSet(QStringLiteral("AUTOPAGEMGN"), flag, nonNull(s.autoPageMargin));
}

bool TemplateStore::isPlainFileName(const QString& name) {
    // Refuses empty names, names with leading or trailing whitespace, any path separator or colon,
    // and "." or "..". This keeps a name inside ImagesDir when appended to it.
    if (name.trimmed().isEmpty() || name != name.trimmed())
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    return name != u"." && name != u"..";
}

QString TemplateStore::backgroundPath(const Template& t) {
    if (!isPlainFileName(t.backgroundFile))
        return {};
    const QString path = ImagesDir + t.backgroundFile;
    return fileExists(path) ? path : QString();
}

bool TemplateStore::fetchBackground(const QString& urlPrefix, const QString& fileName,
                                    int timeoutMs) {
    // The name is percent-encoded before being appended to the prefix. Only http and https URLs
    // are fetched.
    if (!isPlainFileName(fileName))
        return false;
    const QUrl url(urlPrefix + QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // reply is declared after manager, so it is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The timer aborts a stalled transfer and downloadProgress aborts one past the size limit.
    // Either abort sets an error, so the checks below return false.
    QObject::connect(&timer, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [r = reply.get()](qint64 received, qint64) {
                         if (received > kMaxBackgroundBytes)
                             r->abort();
                     });
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return false;
    const QByteArray data = reply->readAll();
    // Refuses an oversized body and any data QImage cannot decode, so no non-image is written to
    // ImagesDir.
    if (data.size() > kMaxBackgroundBytes || QImage::fromData(data).isNull())
        return false;

    QDir().mkpath(ImagesDir);
    QSaveFile file(ImagesDir + fileName);
    // The result is SaveWholeFile's; the directory is created first in case it does not exist.
    return SaveWholeFile(file, data);
}

QList<TemplateEntry> TemplateStore::list() {
    QList<TemplateEntry> entries;
    QSqlQuery q = run(QStringLiteral("select ID,FName,isDefault from fmtType order by ID"));
    while (q.next())
        entries.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() == 1});
    return entries;
}

namespace {

// Returns the trimmed name. exceptId lets rename keep its own name without being counted as a
// duplicate.
QString checkedName(const QString& name, int exceptId) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw AppError(QStringLiteral("请输入相关内容！"));
    for (const auto& e : TemplateStore::list())
        if (e.name == trimmed && e.id != exceptId)
            throw AppError(QStringLiteral("格式名称重复！"));
    return trimmed;
}

} // namespace

namespace {

// The columns of a table (without its id), as the database has them.
QStringList tableColumns(const QString& table) {
    QStringList names;
    // Read from the live table, so columns added by schema upgrades are included. Only the column
    // named id, in any case, is skipped.
    const QSqlRecord rec = connMain().record(table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(u"id", Qt::CaseInsensitive) != 0)
            names << rec.fieldName(i);
    return names;
}

QStringList barcodeSettingNames() {
    QStringList names;
    for (const auto& c : BarcodeSettingColumns())
        names << QLatin1String(c.name);
    return names;
}

// The stored name of `name` among `names` (any case), empty when absent.
QString matchName(const QStringList& names, const QString& name) {
    // Returns the table's own spelling, so SQL uses stored names whatever case the caller gave.
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

int TemplateStore::create(const QString& name) {
    const QString trimmed = checkedName(name, 0);
    QSqlQuery q = run(QStringLiteral("insert into fmtType(FName) values(?)"), {trimmed});
    // The new ID is what codeFor turns into the template's code.
    return q.lastInsertId().toInt();
}

void TemplateStore::rename(int templateId, const QString& newName) {
    const QString trimmed = checkedName(newName, templateId);
    run(QStringLiteral("update fmtType set FName=? where ID=?"), {trimmed, templateId});
}

int TemplateStore::copy(int templateId, const QString& newName) {
    // The copy, the new fmtType row and the settings copy all run in one savepoint, committed only
    // at the end.
    const QString oldCode = codeFor(templateId).toUpper();
    SqlSavepoint transaction;
    const int newId = create(newName);
    const QString newCode = codeFor(newId);
    for (const QString& table : {ElementTable, kBarcodeTable}) {
        QStringList columns = tableColumns(table);
        // Every column except id and FCode is copied as it is; the new code is bound in the
        // select.
        columns.removeAll(matchName(columns, QStringLiteral("FCode")));
        const QString list = columns.join(u',');
        run(QStringLiteral("insert into %1(FCode,%2) select ?,%2 from %1 where upper(FCode)=? "
                           "order by %3")
                .arg(table, list,
                     table == ElementTable ? QStringLiteral("id") : QStringLiteral("FFlag")),
            {newCode, oldCode});
    }
    // Settings keep their key in FCode and get the new template's flag; matching is on the
    // upper-cased flag.
    run(QStringLiteral("insert into pppgsets(FCode,FFlag,FValue) select FCode,?,FValue from "
                       "pppgsets where upper(FFlag)=? order by id"),
        {settingsFlag(newCode), settingsFlag(oldCode)});
    transaction.commit();
    return newId;
}

QList<QVariantList> TemplateStore::elementRows(int templateId, const QStringList& columns) {
    const QStringList element = tableColumns(ElementTable);
    const QStringList barcode = barcodeSettingNames();
    QStringList select;
    for (const QString& c : columns) {
        // Each requested column is taken from the element table if it has it, else from the
        // barcode settings. A name in neither throws before any query runs.
        if (const QString e = matchName(element, c); !e.isEmpty())
            select << QStringLiteral("p.") + e;
        else if (const QString b = matchName(barcode, c); !b.isEmpty())
            select << QStringLiteral("b.") + b;
        else
            throw AppError(QStringLiteral("打印格式中没有这一列：") + c);
    }
    // Only barcode rows have a settings row with their code and flag.
    QSqlQuery q = run(QStringLiteral("select %1 from %2 p left join %3 b on upper(b.FCode)="
                                     "upper(p.FCode) and b.FFlag=p.FFlag where upper(p.FCode)=? "
                                     "order by p.FFlag, p.id")
                          .arg(select.join(u','), ElementTable, kBarcodeTable),
                      {codeFor(templateId).toUpper()});
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        // Values are read by position, so row i's value k belongs to columns[k].
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

int TemplateStore::importRows(const QString& name, const QStringList& columns,
                              const QList<QVariantList>& rows) {
    const QStringList element = tableColumns(ElementTable);
    const QStringList barcode = barcodeSettingNames();
    QStringList elementNames, barcodeNames;
    QList<int> elementAt, barcodeAt;
    int flagAt = -1;
    // FCode is dropped because the new code replaces it, and flagAt records where FFlag is. A name
    // the element table has already taken is tried against the barcode columns; a name neither
    // table knows is ignored.
    for (int i = 0; i < columns.size(); ++i) {
        const QString e = matchName(element, columns[i]);
        if (e.compare(u"FCode", Qt::CaseInsensitive) == 0)
            continue;
        if (e.compare(u"FFlag", Qt::CaseInsensitive) == 0)
            flagAt = i;
        if (!e.isEmpty() && !elementNames.contains(e)) {
            elementNames << e;
            elementAt << i;
        } else if (const QString b = matchName(barcode, columns[i]); !b.isEmpty()) {
            barcodeNames << b;
            barcodeAt << i;
        }
    }
    const auto marks = [](qsizetype n) {
        // Gives n + 1 marks, the extra one for FCode. Three element names give "?,?,?,?". In the
        // barcode insert, the literal "?" adds FFlag, so n names bind n + 2 values.
        return QStringList(n + 1, QStringLiteral("?")).join(u',');
    };

    SqlSavepoint transaction;
    const int id = create(name);
    const QString code = codeFor(id);
    for (const QVariantList& row : rows) {
        QVariantList values{code};
        for (int i : elementAt)
            values << row.value(i);
        run(QStringLiteral("insert into %1(FCode,%2) values(%3)")
                .arg(ElementTable, elementNames.join(u','), marks(elementNames.size())),
            values);
        // With no FFlag column the flag is empty, so no settings row is ever written.
        const QString flag = flagAt < 0 ? QString() : row.value(flagAt).toString().trimmed();
        QVariantList settings{code, flag};
        bool any = false;
        for (int i : barcodeAt) {
            settings << row.value(i);
            any = any || !row.value(i).isNull();
        }
        // A settings row is added only for a barcode row with at least one non-null setting value.
        if (any && flag.startsWith(QLatin1String("L01_")))
            run(QStringLiteral("insert into %1(FCode,FFlag,%2) values(?,%3)")
                    .arg(kBarcodeTable, barcodeNames.join(u','), marks(barcodeNames.size())),
                settings);
    }
    transaction.commit();
    return id;
}

void TemplateStore::remove(int templateId) {
    const QString code = codeFor(templateId).toUpper();
    SqlSavepoint transaction;
    // All four deletes share one savepoint, so the template, its elements, barcode settings and
    // page settings go together.
    run(QStringLiteral("delete from fmtType where ID=?"), {templateId});
    run(QStringLiteral("delete from %1 where upper(FCode)=?").arg(ElementTable), {code});
    run(QStringLiteral("delete from %1 where upper(FCode)=?").arg(kBarcodeTable), {code});
    run(QStringLiteral("delete from pppgsets where upper(FFlag)=?"), {settingsFlag(code)});
    transaction.commit();
}

void TemplateStore::setDefault(int templateId) {
    SqlSavepoint transaction;
    // Clearing every row first leaves exactly one default, provided templateId exists; an unknown
    // ID leaves none.
    run(QStringLiteral("update fmtType set isDefault=0"));
    run(QStringLiteral("update fmtType set isDefault=1 where ID=?"), {templateId});
    transaction.commit();
}

int TemplateStore::idByName(const QString& name) {
    // The match is exact, and the lowest ID wins when names repeat. The result is 0 when no
    // template has the name.
    QSqlQuery q = run(QStringLiteral("select ID from fmtType where FName=? order by ID"), {name});
    return q.next() ? q.value(0).toInt() : 0;
}

QString TemplateStore::nameOf(const QString& code) {
    const QString prefix = DocumentKind + u'_';
    // The prefix is matched in any case. The rest must parse fully as an int, so "DOC_12x" gives
    // an empty name.
    if (!code.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    bool ok = false;
    const int id = code.mid(prefix.size()).toInt(&ok);
    if (!ok)
        return QString();
    QSqlQuery q = run(QStringLiteral("select FName from fmtType where ID=?"), {id});
    return q.next() ? q.value(0).toString() : QString();
}

QHash<int, int> TemplateStore::gridRowCounts() {
    // Grid rows carry an FFlag beginning with 1, their columns one
    // beginning with 2.
    const QString prefix = DocumentKind.toUpper() + u'_';
    // In LIKE, '_' matches any character, so the startsWith check below filters out codes that
    // only look alike. Both sides are upper-cased, so that check can be case-sensitive.
    QSqlQuery q =
        run(QStringLiteral("select upper(FCode),count(*) from %1 where upper(FCode) like ? "
                           "and (FFlag like '1%' or FFlag like '2%') group by upper(FCode)")
                .arg(ElementTable),
            {prefix + u'%'});
    QHash<int, int> counts;
    while (q.next()) {
        const QString code = q.value(0).toString();
        bool ok = false;
        const int id = code.mid(prefix.size()).toInt(&ok);
        if (code.startsWith(prefix) && ok)
            counts.insert(id, q.value(1).toInt());
    }
    return counts;
}
