/*
 * Draws word-wrapped text into a rectangle with the painter's font, laying each text out once with
 * QTextLayout and reusing that layout later. A layout is reused only for the same font,
 * resolution, box size and alignment. draw first asks placesAlike whether the text can be placed
 * the way drawText would place it, and hands the text to drawText when it cannot. Otherwise find
 * looks in two hash generations keyed by text, layOut builds an entry that is missing, and draw
 * offsets the lines for alignment and clips only when they overflow. fontId turns fonts into small
 * integers so that specs compare cheaply.
 */
#include "printing/render/TextLayoutCache.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

// Distinct texts kept in each generation of the cache.
constexpr qsizetype kMaxTexts = 1000;

// Covers strong right-to-left characters and the controls that open right-to-left or isolated
// runs. Any one of them in a text sends that text to drawText.
bool isRightToLeft(QChar c) {
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI:
        return true;
    default:
        return false;
    }
}

// The alignment drawText works with: left when none is given.
Qt::Alignment horizontalOf(const QTextOption& option) {
    const Qt::Alignment a = option.alignment() & Qt::AlignHorizontal_Mask;
    return a ? a : Qt::AlignLeft;
}

} // namespace

// What a layout depends on besides the text.
struct TextLayoutCache::Spec {
    int font = -1;
    int dpi = 0;
    QSizeF box;
    QTextOption option;

    bool operator==(const Spec& o) const {
        // Of the option, only alignment and tab stop distance are compared; placesAlike has
        // already required word wrap.
        return font == o.font && dpi == o.dpi && box == o.box &&
               option.alignment() == o.option.alignment() &&
               option.tabStopDistance() == o.option.tabStopDistance();
    }
};

// One text laid out for one spec.
struct TextLayoutCache::Entry {
    Spec spec;
    QTextLayout layout;
    qreal width = 0; // of the widest line
    qreal height = 0;
};

TextLayoutCache::TextLayoutCache() = default;
TextLayoutCache::~TextLayoutCache() = default;

bool TextLayoutCache::placesAlike(const QPainter& painter, const QString& text,
                                  const QTextOption& option) {
    // Underlines and strike-outs are drawn after the line by drawText, and
    // right-to-left text or several length variants take paths of its own.
    const QFont& font = painter.font();
    if (font.underline() || font.strikeOut() || font.overline())
        return false;
    if (option.wrapMode() != QTextOption::WordWrap || option.tabStopDistance() < 0 ||
        option.textDirection() == Qt::RightToLeft || (option.alignment() & Qt::AlignJustify))
        return false;
    for (const QChar c : text)
        if (c == QChar(0x9c) || isRightToLeft(c))
            return false;
    return true;
}

// Fonts are few in a template and change seldom; comparing them is cheap
// while the painter keeps the same one, hashing them is not.
int TextLayoutCache::fontId(const QFont& font) {
    // Fonts are only appended, so an index once handed out names the same font for the cache's
    // whole life. The search starts from the newest font, the likeliest to match.
    for (qsizetype i = m_fonts.size() - 1; i >= 0; --i)
        if (m_fonts.at(i) == font)
            return int(i);
    m_fonts.append(font);
    return int(m_fonts.size() - 1);
}

std::shared_ptr<TextLayoutCache::Entry> TextLayoutCache::find(const QString& text,
                                                              const Spec& wanted) {
    const auto recent = m_recent.constFind(text);
    if (recent != m_recent.constEnd())
        for (const std::shared_ptr<Entry>& e : *recent)
            if (e->spec == wanted)
                return e;
    const auto older = m_older.constFind(text);
    if (older != m_older.constEnd())
        for (const std::shared_ptr<Entry>& e : *older)
            if (e->spec == wanted) {
                // A hit in the older generation is copied into the recent one, so it survives when
                // the recent generation next turns into the older.
                m_recent[text].append(e);
                return e;
            }
    return nullptr;
}

void TextLayoutCache::layOut(Entry& entry, const QPainter& painter, const QString& text) const {
    // Line breaks become line separators, returns spaces, and tabs spaces
    // unless the text is left aligned.
    const bool expandTabs = horizontalOf(entry.spec.option) & Qt::AlignLeft;
    QString shown = text;
    for (QChar& c : shown) {
        if (c == u'\r' || (c == u'\t' && !expandTabs))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    entry.layout.setText(shown);
    entry.layout.setFont(painter.font());
    QTextOption lineOption = entry.spec.option;
    // Lines are laid out flush left because draw shifts each line by its own advance, so the
    // alignment is applied there.
    lineOption.setAlignment(Qt::AlignLeft);
    entry.layout.setTextOption(lineOption);
    entry.layout.setCacheEnabled(true);

    const qreal leading = QFontMetricsF(painter.font()).leading();
    const qreal lineWidth = std::max<qreal>(0, entry.spec.box.width());
    // Starting at -leading puts the first line at y 0. With leading 1, ascent 10 and descent 3,
    // the first line sits at 0 and ends at 13, and the second sits at qCeil(14) = 14 and ends at
    // 27.
    qreal height = -leading;
    qreal width = 0;
    entry.layout.beginLayout();
    for (;;) {
        QTextLine line = entry.layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // Lines below the box would be clipped away anyway.
        if (height >= entry.spec.box.height())
            break;
    }
    entry.layout.endLayout();
    entry.width = width;
    entry.height = height;
}

void TextLayoutCache::draw(QPainter& painter, const QRectF& rect, const QString& text,
                           const QTextOption& option) {
    if (text.isEmpty())
        return;
    if (!placesAlike(painter, text, option)) {
        painter.drawText(rect, text, option);
        return;
    }
    Spec wanted;
    wanted.font = fontId(painter.font());
    // The resolution is part of the key because the same font takes a different pixel size on
    // another device; a painter with no device gives 0.
    wanted.dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    wanted.box = rect.size();
    wanted.option = option;
    std::shared_ptr<Entry> entry = find(text, wanted);
    if (entry) {
        ++m_reused;
    } else {
        // When the recent generation holds kMaxTexts distinct texts, it becomes the older one and
        // the previous older generation is dropped. Entries that had been copied into the recent
        // generation stay alive through it.
        if (m_recent.size() >= kMaxTexts) {
            m_older = std::move(m_recent);
            m_recent.clear();
        }
        entry = std::make_shared<Entry>();
        entry->spec = wanted;
        layOut(*entry, painter, text);
        m_recent[text].append(entry);
        ++m_made;
    }

    const Qt::Alignment horizontal = horizontalOf(option);
    const Qt::Alignment vertical = option.alignment() & Qt::AlignVertical_Mask;
    // Sets the vertical offset of the whole block. A box 50 high with a layout 27 high gives 23
    // for bottom alignment and 11.5 for centred; a layout taller than the box gives a negative
    // offset.
    qreal yoff = 0;
    if (vertical & Qt::AlignBottom)
        yoff = rect.height() - entry->height;
    else if (vertical & Qt::AlignVCenter)
        yoff = (rect.height() - entry->height) / 2;
    qreal xoff = 0;
    if (horizontal & Qt::AlignRight)
        xoff = rect.width() - entry->width;
    else if (horizontal & Qt::AlignHCenter)
        xoff = (rect.width() - entry->width) / 2;

    // A clip rectangle is set only when the text block overflows the rect, which spares a save and
    // restore in the common case.
    const bool clip =
        !rect.contains(QRectF(rect.x() + xoff, rect.y() + yoff, entry->width, entry->height));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < entry->layout.lineCount(); ++i) {
        const QTextLine line = entry->layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        // Each line is aligned by its own advance: in a box 100 wide, a line advancing 60 starts
        // at 40 when right aligned and at 20 when centred.
        qreal x = 0;
        if (horizontal & Qt::AlignRight)
            x = rect.width() - advance;
        else if (horizontal & Qt::AlignHCenter)
            x = (rect.width() - advance) / 2;
        line.draw(&painter, QPointF(rect.x() + x, rect.y() + yoff));
    }
    if (clip)
        painter.restore();
}
