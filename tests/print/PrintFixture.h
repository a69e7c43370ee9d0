#pragma once

#include "core/DataSet.h"
#include "printing/template/Template.h"
#include "support/TestEnv.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

// A program folder with a real database, a stored waybill template and
// waybills to print.
class PrintDb {
public:
    PrintDb();
    ~PrintDb();

    // Stores a template named `name`: one label per formula, stacked, on a
    // page of the given settings, `copiesPerSheet` copies a sheet. Returns its
    // code.
    QString storeTemplate(const QString& name, const QStringList& formulas,
                          const TemplatePageSettings& settings, int copiesPerSheet = 1);
    // Inserts a waybill; returns its ID.
    int addWaybill(const QString& number, const QString& date, const QString& receiver);
    // The waybills as the list shows them, with their captions as labels.
    std::unique_ptr<DataSet> waybills() const;

    TempAppDir dir;
};

// Page settings of a 100 x 150 mm custom page with fixed margins.
TemplatePageSettings SmallPage();

// Pages and text of a PDF file (pdfinfo, pdftotext).
int PdfPageCount(const QString& file);
QString PdfPageSize(const QString& file); // "283 x 425 pts"
QString PdfText(const QString& file);
// Every word of a PDF file with its box, page by page (pdftotext -bbox).
QString PdfWordBoxes(const QString& file);
// A run of text on a PDF page and its box in points from the page's top left
// corner.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
constexpr double MmPerPoint = 25.4 / 72;
// The lines of text of a PDF file in reading order, each with the box of
// its words (pdftotext -bbox-layout).
QList<PdfWord> PdfLines(const QString& file);
// The fonts a PDF file embeds, one line each (pdffonts, without its heading).
QStringList PdfFonts(const QString& file);

// Pages of a PDF file rendered to pictures (pdftoppm), for comparing two
// print-outs whatever their creation dates.
QList<QByteArray> PdfPagePictures(const QString& file);
