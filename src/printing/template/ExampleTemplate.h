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
// A thermal label's starting layout on paper of `width` × `length` (0.1 mm):
// the number as a barcode on top, the recipient large, the sender small,
// the goods when there is room, and the date at the foot. A new template
// for such a label starts from it instead of an empty page.
std::vector<TemplateElement::Data> thermalLayout(int width, int length);
// Stores the layout as a new, default entry of the template list and
// returns its ID.
int create();

} // namespace ExampleTemplate
