#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextOption>
#include <memory>

class QPainter;
class QTextLayout;

// Word-wrapped texts laid out once for a whole print job. A batch prints
// the same prefixes, sender block and notes on every waybill, and laying a
// text out (breaking it into lines and shaping its glyphs) costs about as
// much as writing it into the page. A text drawn from here lands exactly
// where QPainter::drawText(rect, text, option) puts it, clipped the same
// way; texts the cache cannot place alike go to drawText itself.
class TextLayoutCache {
public:
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // Draws `text` into `rect` with the painter's font and pen.
    void draw(QPainter& painter, const QRectF& rect, const QString& text,
              const QTextOption& option);

    // How many layouts were made and how many drawings reused one.
    int layoutsMade() const { return m_made; }
    int layoutsReused() const { return m_reused; }

private:
    struct Spec;
    struct Entry;
    using Bucket = QList<std::shared_ptr<Entry>>;

    static bool placesAlike(const QPainter& painter, const QString& text,
                            const QTextOption& option);
    int fontId(const QFont& font);
    std::shared_ptr<Entry> find(const QString& text, const Spec& wanted);
    void layOut(Entry& entry, const QPainter& painter, const QString& text) const;

    // Texts drawn lately and before that: when the recent ones fill up, they
    // become the older ones, so a batch of ever new texts does not grow the
    // cache while the texts every page prints stay in it.
    QHash<QString, Bucket> m_recent;
    QHash<QString, Bucket> m_older;
    QList<QFont> m_fonts;
    int m_made = 0;
    int m_reused = 0;
};
