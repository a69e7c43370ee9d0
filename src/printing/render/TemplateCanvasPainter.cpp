/*
 * Draws each template element onto a painter for the design view, through an ElementPainter set to
 * design mode. Template pixels map to device pixels by one zoom factor. Labels, grids, barcodes
 * and pictures each get their own call, and elements of any other kind are skipped.
 */
#include "printing/render/TemplateCanvasPainter.h"

#include "printing/barcode/BarcodePainter.h"
#include "printing/render/ElementPainter.h"
#include "printing/render/PictureCache.h"
#include "printing/template/Template.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

void TemplateCanvasPainter::paint(QPainter& painter, const Template& tmpl, double zoom,
                                  const Values& values) {
    // Lines grow with the zoom but never vanish: zoom 2.6 rounds to 3, and zoom 0.4 rounds to 0
    // and is raised to 1.
    const int lineWidth = std::max(1, int(std::lround(zoom)));
    const DeviceMapping map{zoom, zoom, 0, 0, lineWidth};
    ElementPainter elements(painter, map);
    elements.setDesignMode(true);
    // The brush is cleared for the elements and put back by the restore at the end.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const TemplateElement& e : tmpl.elements()) {
        if (const TemplateLabel* label = e.label()) {
            const QRect rect = map.rect(*label);
            elements.labelFrame(*label, rect);
            elements.labelText(*label, rect,
                               values ? values(label->formula, label->numFormat) : label->formula,
                               false);
        } else if (const TemplateGrid* grid = e.grid()) {
            elements.gridFrame(*grid, std::max(0, grid->bodyRowCount));
        } else if (const TemplateBarcode* barcode = e.barcode()) {
            QString data = values ? values(barcode->formula, QString()) : QString();
            // Without values, or with blank data, the barcode shows the sample code so that it
            // stays visible in the design.
            if (data.trimmed().isEmpty())
                data = BarcodePainter::sampleCode();
            elements.barcode(*barcode, map.rect(*barcode), data);
        } else if (const TemplatePicture* picture = e.picture()) {
            elements.picture(map.rect(*picture), PictureCache::file(picture->path));
        }
    }
    painter.restore();
}
