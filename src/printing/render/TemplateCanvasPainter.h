#pragma once

#include <QString>
#include <functional>

class QPainter;
class Template;

// Paints a whole template as the designer shows it, through the same element
// painter that prints it: labels show their prefix, formula and suffix in
// grey with their outline, grids their titles and lines for the set number
// of rows, barcodes the sample code in their symbology, pictures their file.
// One template pixel covers `zoom` device pixels; the paper's corner is the
// painter's origin.
class TemplateCanvasPainter {
public:
    // The text of a formula in a display format, for showing sample data.
    using Values = std::function<QString(const QString& formula, const QString& displayFormat)>;
    // With `values` labels and barcodes show what they would print instead
    // of their formulas.
    static void paint(QPainter& painter, const Template& tmpl, double zoom,
                      const Values& values = {});
};
