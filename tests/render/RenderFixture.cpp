/*
 * Sets up a temporary database connection, builds small tables from bound rows, and drives the
 * grid printer onto either a recording device or a white image. RenderDb opens the connection in
 * its constructor and closes it in its destructor, so every table() call and every render that
 * reads its data sets must happen while an instance is alive. RenderToRecorder and RenderToImage
 * each load a TfrmVchFmt with the template and data, wrap it in TPrintDBGridEh, and paint through
 * a QPainter. MakeLabel and MakeColumn fill template parts from plain arguments.
 */
#include "RenderFixture.h"

#include "core/TdmMain.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

RenderDb::RenderDb() {
    QString error;
    // The database file lives inside the folder held by m_dir. A failed open becomes an exception
    // carrying the error text, so the test stops at construction.
    if (!TdmMain::openConnection(m_dir.file(QStringLiteral("Tovenmark.db")), &error))
        throw std::runtime_error(error.toStdString());
}

RenderDb::~RenderDb() {
    TdmMain::closeConnection();
}

std::unique_ptr<DataSet> RenderDb::table(const QString& table, const QString& columns,
                                         const QList<QVariantList>& rows) {
    QSqlQuery q(TdmMain::connMain());
    // Creating a table name that already exists on this connection fails here and throws. Tests
    // that render more than once in a single RenderDb therefore use a new name each time.
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns)))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariantList& row : rows) {
        // There is one '?' per value, so a row of 3 values prepares INSERT INTO wb VALUES (?,?,?).
        // Each row gets its own prepared statement.
        QStringList marks;
        for (int i = 0; i < row.size(); ++i)
            marks << QStringLiteral("?");
        q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(',')));
        // Values bind by position in row order, which must match the column order given to CREATE
        // TABLE.
        for (const QVariant& v : row)
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    auto ds = std::make_unique<DataSet>();
    // Ordering by rowid gives the rows back in insertion order, that is, the order of `rows`.
    ds->setSql(QStringLiteral("select * from %1 order by rowid").arg(table));
    ds->open();
    return ds;
}

RenderedJob RenderToRecorder(const Template& t, DataSet* data, const JobOptions& options) {
    RenderedJob job;
    // The device is owned by the returned job, so its recorded texts and strokes outlive the
    // painter and the form.
    job.device = std::make_unique<RecordingDevice>(options.page, options.dpi);
    TfrmVchFmt form;
    // The form renders from its own copy of the template.
    form.setTemplate(std::make_shared<Template>(t));
    form.dataSet = data;
    form.FPrePrinted = options.prePrinted;
    form.FPagePerLeaf = options.copiesPerSheet;
    form.setItemValues(options.itemValues);
    TPrintDBGridEh printer(form);
    // Each new page the printer asks for starts a new page on the device. This is what lets
    // pageTexts(p) tell sheets apart.
    PrintTarget target = PrintTarget::forPage(options.page, options.dpi, options.dpi,
                                              [&job] { job.device->newPage(); });
    QPainter painter(job.device.get());
    // RenderJob returns the number of copies. Sheets and page count are read after it, so they
    // describe the finished job.
    job.copies = printer.RenderJob(painter, target, options.groupField, false);
    job.sheets = printer.sheetsPrinted();
    job.pageCount = form.pageCount;
    return job;
}

QImage RenderToImage(const Template& t, DataSet* data, QSize page, int dpi) {
    QImage img(page, QImage::Format_RGB32);
    img.fill(Qt::white);
    TfrmVchFmt form;
    form.setTemplate(std::make_shared<Template>(t));
    form.dataSet = data;
    TPrintDBGridEh printer(form);
    // There is no new-page callback, so everything lands on this one image. Hence the check below
    // that exactly one copy printed.
    PrintTarget target = PrintTarget::forPage(page, dpi, dpi);
    QPainter painter(&img);
    if (printer.RenderJob(painter, target, QString(), false) != 1)
        throw std::runtime_error("the template did not print one copy");
    return img;
}

TemplateLabel MakeLabel(int left, int top, int width, int height, const QString& formula,
                        const QString& prefix, const QString& suffix) {
    TemplateLabel l;
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    l.formula = formula;
    l.prefixText = prefix;
    l.suffixText = suffix;
    // Labels made here are transparent.
    l.transparent = true;
    return l;
}

TemplateGridColumn MakeColumn(const QString& caption, const QString& formula, int width,
                              ColumnKind kind, const QString& auxCap) {
    TemplateGridColumn c;
    c.caption = caption;
    c.fml = formula;
    c.width = width;
    c.clmFlag = kind;
    c.auxCap = auxCap;
    return c;
}
