#pragma once

#include "printing/template/Template.h"

#include <QVariant>
#include <vector>

// How each element kind maps onto the columns of its template row. The
// loader, the saver and anything that copies rows (exchange files) walk
// these tables, so a property is declared in one place only.
//
// `get` gives the value written for the column (some columns are written
// with a fixed value); `set` takes a stored value into the element and is
// null for columns the loader does not read.
template <class T> struct TemplateColumn {
    const char* name;
    QVariant (*get)(const T&);
    void (*set)(T&, const QVariant&);
};

// The columns of an element row, after FCode and FFlag, in the order the
// insert statement lists them.
const std::vector<TemplateColumn<TemplateLabel>>& LabelColumns();
const std::vector<TemplateColumn<TemplateGrid>>& GridColumns();
// A grid column row; FCtrlName (the owning grid's name) is written by the
// caller before these.
const std::vector<TemplateColumn<TemplateGridColumn>>& GridColumnColumns();
const std::vector<TemplateColumn<TemplateBarcode>>& BarcodeColumns();
// The barcode's settings row in the barcode table (after FCode and FFlag).
// Its FType goes through StoredBarcodeKind.
const std::vector<TemplateColumn<TemplateBarcode>>& BarcodeSettingColumns();
const std::vector<TemplateColumn<TemplatePicture>>& PictureColumns();

// The symbology stored as `stored` (FType). Text that is no number (older
// rows, left blank or damaged) keeps `blank`. A number no kind has comes
// from a newer installation: AppError, rather than printing the code as
// some other symbology.
BarcodeKind StoredBarcodeKind(const QVariant& stored, BarcodeKind blank);
// True when `stored` is a number that no symbology has.
bool IsUnknownBarcodeKind(const QVariant& stored);
