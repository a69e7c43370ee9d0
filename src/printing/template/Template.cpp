/*
 * Implements the derived values of the template data types and the element list of Template. Grid
 * sizes come from column widths and row heights, and column-border hit testing uses a header
 * height derived from the same title-row count. Elements live in one vector in surface order. Ids
 * come from a counter that only increments, so removing an element never frees its id for reuse,
 * and lookups scan for an id linearly. The free helpers turn stored flag texts and integers into
 * booleans and into enum values clamped to their valid range.
 */
#include "printing/template/Template.h"

#include <algorithm>

namespace {

// Removes only U+0020 spaces, not tabs or other whitespace, then upper-cases, so "Grid 1" and
// "GRID1" give the same key.
QString gridKey(const QString& name) {
    QString key = name;
    key.remove(u' ');
    return key.toUpper();
}

} // namespace

QColor TemplateFont::qcolor() const {
    const quint32 value = static_cast<quint32>(color);
    if (value & 0x80000000u) {
        // System colours: only the ones a font may sensibly carry differ
        // from the window text colour.
        switch (value & 0xFFu) {
        case 5:
            return Qt::white; // window
        case 14:
            return Qt::white; // highlight text
        case 13:
            return QColor(0, 120, 215); // highlight
        case 17:
            return QColor(109, 109, 109); // grey text
        default:
            return Qt::black;
        }
    }
    // Red comes from bits 0-7, green from 8-15 and blue from 16-23; bits 24-30 are ignored. For
    // example 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// An empty column list gives 1 title row.
int TemplateGrid::titleRows() const {
    const bool anyDouble = std::any_of(columns.begin(), columns.end(), [](const auto& c) {
        return c.clmFlag != ColumnKind::SingleTitle;
    });
    return anyDouble ? 2 : 1;
}

int TemplateGrid::computedWidth() const {
    int sum = 0;
    for (const auto& c : columns)
        sum += c.width;
    // Columns of widths 50 and 70 give 121. No columns, or widths that add up to 0, give 120.
    return sum == 0 ? 120 : sum + 1;
}

int TemplateGrid::computedHeight() const {
    // Uses bodyRowCount as stored, so the automatic count 0 yields only the title rows: two
    // 16-pixel title rows and 0 body rows give 32.
    return titleRows() * titleRowHeight + bodyRowHeight * bodyRowCount;
}

int TemplateGrid::headerHeight() const {
    // One 16-pixel title row gives 18; two give 35.
    return titleRows() == 2 ? 2 * titleRowHeight + 3 : titleRowHeight + 2;
}

// Walks the columns left to right, accumulating right edges. Once x lies more than 3 pixels before
// the current edge, the search stops, because later edges are further right. With widths 50 and
// 70, x from 47 to 53 gives 0, x from 117 to 123 gives 1, and x = 60 gives -1. Columns of width 0
// or less are skipped and never returned.
int TemplateGrid::columnBorderAt(int x, int y) const {
    if (y >= headerHeight())
        return -1;
    int sum = 0;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[i].width <= 0)
            continue;
        sum += columns[i].width;
        if (x < sum - 3)
            return -1;
        if (x <= sum + 3)
            return i;
    }
    return -1;
}

TemplateBox& TemplateElement::box() {
    // Every variant alternative derives from TemplateBox, so the visitor binds whichever is active
    // to its base. The returned reference lasts only as long as the element and its current
    // alternative.
    return std::visit([](auto& d) -> TemplateBox& { return d; }, data);
}

const TemplateBox& TemplateElement::box() const {
    return std::visit([](const auto& d) -> const TemplateBox& { return d; }, data);
}

int TemplatePageSettings::intValue(const QString& text, bool* ok) {
    bool good = false;
    // Whitespace around the number is ignored. Blank or non-numeric text reports false and yields
    // 0.
    const int v = text.trimmed().toInt(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

QSize TemplatePageSettings::paperSize01mm() const {
    const int w = intValue(paperWidth);
    const int l = intValue(paperLength);
    // A stored width of "2100" with a blank length still gives 2100 x 2970, because the length
    // reads as 0.
    if (w <= 100 || l <= 100)
        return QSize(2100, 2970);
    return QSize(w, l);
}

int Template::add(TemplateElement::Data data) {
    TemplateElement e;
    // The id is taken before the counter increments, and nothing here decreases the counter, so
    // later adds never repeat an earlier id.
    e.id = m_nextId++;
    e.data = std::move(data);
    m_elements.push_back(std::move(e));
    return m_elements.back().id;
}

bool Template::remove(int id) {
    const int i = indexOf(id);
    if (i < 0)
        return false;
    // Erasing shifts later elements down, which invalidates pointers from find and positions from
    // indexOf for those elements.
    m_elements.erase(m_elements.begin() + i);
    return true;
}

TemplateElement* Template::find(int id) {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_elements[i];
}

const TemplateElement* Template::find(int id) const {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_elements[i];
}

// Returns the first element whose id matches.
int Template::indexOf(int id) const {
    for (int i = 0; i < int(m_elements.size()); ++i)
        if (m_elements[i].id == id)
            return i;
    return -1;
}

TemplateGrid* Template::findGrid(const QString& name) {
    // Delegates to the const overload so the search is written once; *this is non-const in this
    // overload.
    return const_cast<TemplateGrid*>(std::as_const(*this).findGrid(name));
}

const TemplateGrid* Template::findGrid(const QString& name) const {
    const QString key = gridKey(name);
    for (const auto& e : m_elements)
        if (const auto* g = e.grid(); g && gridKey(g->name) == key)
            return g;
    return nullptr;
}

const TemplateGrid* Template::firstGrid() const {
    for (const auto& e : m_elements)
        if (const auto* g = e.grid())
            return g;
    return nullptr;
}

TemplateGrid* Template::firstGrid() {
    return const_cast<TemplateGrid*>(std::as_const(*this).firstGrid());
}

void Template::clear() {
    // m_nextId and code are left unchanged, so ids handed out after clearing continue from the
    // previous count.
    m_elements.clear();
    page = TemplatePage{};
    pageSettings = TemplatePageSettings{};
    backgroundFile.clear();
}

bool TemplateFlagValue(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Only the first character counts: "Yes", "true" and "T" give true, while " T" with a leading
    // blank gives false.
    return c == u'T' || c == u't' || c == u'Y' || c == u'y';
}

TemplateAlign ClampAlign(int value) {
    // Out-of-range stored numbers snap to the nearer end: -1 becomes Left and 7 becomes Center.
    return static_cast<TemplateAlign>(std::clamp(value, 0, 2));
}

TemplateLayout ClampLayout(int value) {
    return static_cast<TemplateLayout>(std::clamp(value, 0, 2));
}

ColumnKind ClampColumnKind(int value) {
    // A stored 9 becomes GroupMember.
    return static_cast<ColumnKind>(std::clamp(value, 0, 3));
}
