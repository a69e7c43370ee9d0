#pragma once

#include "printing/template/Template.h"

#include <QString>

// The template a new database starts with, so that a fresh install can
// print a waybill before anyone has drawn a form: the common 230 x 127 mm
// waybill over a sample form picture, with sender, recipient, goods, date,
// company and a Code 128 barcode of the number.
namespace ExampleTemplate {

inline const QString Name = QStringLiteral("示例面单");
// The sample form, shipped in the program's images folder.
inline const QString PictureFile = QStringLiteral("sample-waybill.jpg");

// The layout; the code is left for the caller.
Template layout();
// Stores the layout as a new, default entry of the template list and
// returns its ID.
int create();

} // namespace ExampleTemplate
