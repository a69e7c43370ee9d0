#include "printing/render/TemplateCanvasPainter.h"

#include "printing/barcode/BarcodePainter.h"
#include "printing/render/ElementPainter.h"
#include "printing/template/Template.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Pictures are decoded once per file version: the canvas repaints on every
// mouse move of a drag.
QImage cachedPicture(const QString& path) {
    struct Entry {
        QDateTime modified;
        QImage image;
    };
    static QHash<QString, Entry> cache;
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists())
        return QImage();
    auto it = cache.find(path);
    if (it == cache.end() || it->modified != info.lastModified()) {
        if (cache.size() > 32)
            cache.clear();
        it = cache.insert(path, Entry{info.lastModified(), QImage(path)});
    }
    return it->image;
}

} // namespace

void TemplateCanvasPainter::paint(QPainter& painter, const Template& tmpl, double zoom) {
    const int lineWidth = std::max(1, int(std::lround(zoom)));
    const DeviceMapping map{zoom, zoom, 0, 0, lineWidth};
    ElementPainter elements(painter, map);
    elements.setDesignMode(true);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const TemplateElement& e : tmpl.elements()) {
        if (const TemplateLabel* label = e.label()) {
            const QRect rect = map.rect(*label);
            elements.labelFrame(*label, rect);
            elements.labelText(*label, rect, label->formula, false);
        } else if (const TemplateGrid* grid = e.grid()) {
            elements.gridFrame(*grid, std::max(0, grid->bodyRowCount));
        } else if (const TemplateBarcode* barcode = e.barcode()) {
            elements.barcode(*barcode, map.rect(*barcode), BarcodePainter::sampleCode());
        } else if (const TemplatePicture* picture = e.picture()) {
            elements.picture(map.rect(*picture), cachedPicture(picture->path));
        }
    }
    painter.restore();
}
