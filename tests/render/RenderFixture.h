#pragma once

#include "RecordingDevice.h"
#include "core/DataSet.h"
#include "printing/render/TPrintDBGridEh.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/Template.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QVariantList>
#include <memory>

// A program folder with an open connection, where a test makes the small
// table it prints from.
class RenderDb {
public:
    RenderDb();
    ~RenderDb();
    // Creates `table` from `columns` ("ID INTEGER, 收件人 TEXT, …"), fills it
    // with `rows` (bound values) and returns a data set over it in ID order.
    std::unique_ptr<DataSet> table(const QString& table, const QString& columns,
                                   const QList<QVariantList>& rows);

private:
    TempAppDir m_dir;
};

// One job rendered onto a recording device.
struct RenderedJob {
    std::unique_ptr<RecordingDevice> device;
    int copies = 0;
    int sheets = 0;
    int pageCount = 0; // "页数" at the end of the job
};

struct JobOptions {
    QString groupField;
    int copiesPerSheet = 1;
    bool prePrinted = false;
    QString itemValues;
    QSize page = QSize(794, 1123); // A4 at 96 dpi
    int dpi = 96;
};

RenderedJob RenderToRecorder(const Template& t, DataSet* data, const JobOptions& options = {});

// One copy of `t` printed onto a white page image at `dpi`, without a group.
QImage RenderToImage(const Template& t, DataSet* data, QSize page, int dpi);

// Shorthands to build templates in code.
TemplateLabel MakeLabel(int left, int top, int width, int height, const QString& formula,
                        const QString& prefix = QString(), const QString& suffix = QString());
TemplateGridColumn MakeColumn(const QString& caption, const QString& formula, int width,
                              ColumnKind kind = ColumnKind::SingleTitle,
                              const QString& auxCap = QString());
