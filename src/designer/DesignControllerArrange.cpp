// Arranging the selection: align, same size, spread and centre on the page,
// each one undo step taken through edit().
#include "designer/DesignController.h"

#include <algorithm>
#include <cmath>

// An insertion sort: each value goes in front of the first value already placed that is strictly
// greater, so equal values keep their input order. For example, values {5,3,5} with elements
// {a,b,c} give sortedValues {3,5,5} and sortedElements {b,a,c}. Pairs are read only up to the
// shorter of the two input lists.
void DesignController::SortByValue(const std::vector<int>& values, const std::vector<int>& elements,
                                   std::vector<int>& sortedElements,
                                   std::vector<int>& sortedValues) {
    sortedElements.clear();
    sortedValues.clear();
    for (size_t i = 0; i < values.size() && i < elements.size(); ++i) {
        size_t at = sortedValues.size();
        for (size_t j = 0; j < sortedValues.size(); ++j) {
            // The test is strictly greater, so an equal value is passed over and a tie lands after
            // the earlier entries.
            if (sortedValues[j] > values[i]) {
                at = j;
                break;
            }
        }
        sortedValues.insert(sortedValues.begin() + long(at), values[i]);
        sortedElements.insert(sortedElements.begin() + long(at), elements[i]);
    }
}

namespace {

// The handle's elements in selection order; a grid's size follows its
// columns and rows, so sizing leaves grids out.
std::vector<TemplateBox*> workingSet(Template& t, const std::vector<int>& ids,
                                     bool sizing = false) {
    std::vector<TemplateBox*> boxes;
    for (int id : ids) {
        TemplateElement* e = t.find(id);
        // Ids that no longer resolve are skipped. With `sizing` set, grids drop out, so every
        // later index refers to this reduced list.
        if (e && !(sizing && e->grid()))
            boxes.push_back(&e->box());
    }
    return boxes;
}

// Spreads the boxes evenly between the first and the last by `value`
// (left or top); the remainder of the division stays in the last gap.
void spread(std::vector<TemplateBox*>& boxes, int TemplateBox::*value) {
    const int n = int(boxes.size());
    // With fewer than three boxes there is no inner box to place.
    if (n < 3)
        return;
    std::vector<int> values, order, sortedOrder, sortedValues;
    for (int i = 0; i < n; ++i) {
        values.push_back(boxes[size_t(i)]->*value);
        order.push_back(i);
    }
    DesignController::SortByValue(values, order, sortedOrder, sortedValues);
    // Integer division puts the remainder into the last gap. For example, tops 0, 4, 5, 10 give
    // gap 10/3 = 3, so the inner boxes go to 3 and 6 and the last gap is 4.
    const int gap = (sortedValues.back() - sortedValues.front()) / (n - 1);
    // Each inner box is placed from its sorted predecessor, whose value was already updated. The
    // first and last in sorted order keep their values.
    for (int i = 1; i < n - 1; ++i)
        boxes[size_t(sortedOrder[size_t(i)])]->*value =
            boxes[size_t(sortedOrder[size_t(i - 1)])]->*value + gap;
}

} // namespace

void DesignController::align(int horizontal, int vertical) {
    // This uses only the handle's elements, unlike centreOnPage, which also counts the framed
    // grid.
    const std::vector<int> ids = m_handle.children();
    edit(QStringLiteral("对齐"), [&](Template& t) {
        std::vector<TemplateBox*> boxes = workingSet(t, ids);
        if (boxes.empty())
            return;
        // The first selected box is the anchor and keeps its position for modes 1 and 2. For
        // example, with right alignment, an anchor at left 100 and width 50 moves a box of width
        // 20 to left 130, so the right edges meet.
        const TemplateBox ref = *boxes.front();
        for (size_t i = 1; i < boxes.size(); ++i) {
            TemplateBox& b = *boxes[i];
            if (horizontal == 1)
                b.left = ref.left;
            else if (horizontal == 2)
                b.left = ref.left + ref.width - b.width;
            if (vertical == 1)
                b.top = ref.top;
            else if (vertical == 2)
                b.top = ref.top + ref.height - b.height;
        }
        // Spreading runs after the per-box alignment, so vertical 1 with horizontal 3 first lines
        // up the tops and then spreads the lefts.
        if (horizontal == 3)
            spread(boxes, &TemplateBox::left);
        if (vertical == 3)
            spread(boxes, &TemplateBox::top);
    });
}

void DesignController::distribute(int join, int height, int width) {
    const std::vector<int> ids = m_handle.children();
    edit(QStringLiteral("分布"), [&](Template& t) {
        // Asking for any size change drops grids from the whole set, so they are also left out of
        // the joining below.
        std::vector<TemplateBox*> boxes = workingSet(t, ids, height != 0 || width != 0);
        if (boxes.empty())
            return;
        std::vector<int> noted, order;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Positions are noted before any scaling. Stacked sorts by top; side by side (and join
            // 0, which returns early) uses left.
            noted.push_back(join == 2 ? boxes[i]->top : boxes[i]->left);
            order.push_back(int(i));
        }
        const auto scale = [&](int TemplateBox::*size, int how) {
            if (how == 0)
                return;
            // The first box seeds the pick, then the smallest (1) or largest (2) size over all
            // boxes becomes every box's size.
            int pick = boxes.front()->*size;
            for (TemplateBox* b : boxes)
                pick = how == 1 ? std::min(pick, b->*size) : std::max(pick, b->*size);
            for (TemplateBox* b : boxes)
                b->*size = pick;
        };
        scale(&TemplateBox::height, height);
        scale(&TemplateBox::width, width);
        if (join == 0)
            return;
        std::vector<int> sorted, sortedValues;
        SortByValue(noted, order, sorted, sortedValues);
        // Boxes are chained in order of their original position, each placed from its
        // predecessor's updated box. For example, a.left 10 with a.width 30 puts b.left at 39.
        for (size_t k = 0; k + 1 < sorted.size(); ++k) {
            const TemplateBox& a = *boxes[size_t(sorted[k])];
            TemplateBox& b = *boxes[size_t(sorted[k + 1])];
            // Neighbours share their border pixel.
            if (join == 1)
                b.left = a.left + a.width - 1;
            else
                b.top = a.top + a.height - 1;
        }
    });
}

void DesignController::alignTo(Edge edge) {
    const std::vector<int> ids = m_handle.children();
    edit(QStringLiteral("对齐"), [&](Template& t) {
        std::vector<TemplateBox*> boxes = workingSet(t, ids);
        // The anchor passes through the loop too, but every formula yields its own position back;
        // for example, HCenter adds (w - w) / 2 = 0. An anchor at left 100 and width 60 centres a
        // box of width 21 at 100 + 39/2 = 119.
        if (boxes.size() < 2)
            return;
        const TemplateBox ref = *boxes.front();
        for (TemplateBox* b : boxes) {
            switch (edge) {
            case Edge::Left:
                b->left = ref.left;
                break;
            case Edge::Right:
                b->left = ref.left + ref.width - b->width;
                break;
            case Edge::Top:
                b->top = ref.top;
                break;
            case Edge::Bottom:
                b->top = ref.top + ref.height - b->height;
                break;
            case Edge::HCenter:
                b->left = ref.left + (ref.width - b->width) / 2;
                break;
            case Edge::VCenter:
                b->top = ref.top + (ref.height - b->height) / 2;
                break;
            }
        }
    });
}

void DesignController::sameSize(bool width, bool height) {
    const std::vector<int> ids = m_handle.children();
    edit(QStringLiteral("同样大小"), [&](Template& t) {
        // Grids are skipped here, so the reference is the first selected element that is not a
        // grid.
        std::vector<TemplateBox*> boxes = workingSet(t, ids, true);
        if (boxes.size() < 2)
            return;
        const TemplateBox ref = *boxes.front();
        for (TemplateBox* b : boxes) {
            if (width)
                b->width = ref.width;
            if (height)
                b->height = ref.height;
        }
    });
}

void DesignController::spaceEvenly(Qt::Orientation orientation) {
    const std::vector<int> ids = m_handle.children();
    const bool across = orientation == Qt::Horizontal;
    int TemplateBox::*pos = across ? &TemplateBox::left : &TemplateBox::top;
    int TemplateBox::*size = across ? &TemplateBox::width : &TemplateBox::height;
    edit(QStringLiteral("分布"), [&](Template& t) {
        std::vector<TemplateBox*> boxes = workingSet(t, ids);
        if (boxes.size() < 3)
            return;
        // The stable sort keeps selection order for equal positions. The outer pair is the first
        // and last after sorting, and the span runs to the last box's far edge.
        std::stable_sort(
            boxes.begin(), boxes.end(),
            [&](const TemplateBox* a, const TemplateBox* b) { return a->*pos < b->*pos; });
        int used = 0;
        for (const TemplateBox* b : boxes)
            used += b->*size;
        const int n = int(boxes.size());
        const int span = boxes.back()->*pos + boxes.back()->*size - boxes.front()->*pos;
        // The gap is kept as a double and rounded per box from the running total, so rounding does
        // not add up. It goes negative when the boxes are longer than the span. For example, lefts
        // 0, 70, 100 with widths 10, 10, 20 give span 120, used 40 and gap 40, which moves the
        // middle box to 50.
        const double gap = double(span - used) / (n - 1);
        double at = boxes.front()->*pos + boxes.front()->*size + gap;
        for (int i = 1; i + 1 < n; ++i) {
            boxes[size_t(i)]->*pos = int(std::lround(at));
            at += boxes[size_t(i)]->*size + gap;
        }
    });
}

void DesignController::centreOnPage(Qt::Orientations orientations) {
    // This uses selectedElements, so a grid framed in red is centred along with the handle's
    // elements.
    const std::vector<int> ids = selectedElements();
    edit(QStringLiteral("页面居中"), [&](Template& t) {
        // A default QRect is null and `united` returns the other rectangle, so `all` stays null
        // only when no selected element was found.
        QRect all;
        for (TemplateBox* b : workingSet(t, ids))
            all = all.united(b->rect());
        if (all.isNull())
            return;
        // The whole group shifts by one offset. For example, a paper width of 794 and a group at
        // left 50 with width 200 give dx = 297 - 50 = 247.
        const int dx =
            orientations & Qt::Horizontal ? (m_paper.width() - all.width()) / 2 - all.left() : 0;
        const int dy =
            orientations & Qt::Vertical ? (m_paper.height() - all.height()) / 2 - all.top() : 0;
        for (TemplateBox* b : workingSet(t, ids)) {
            b->left += dx;
            b->top += dy;
        }
    });
}
