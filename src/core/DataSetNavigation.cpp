/*
 * Implements moving the current row, and reading and writing values, for DataSet. A move first
 * ends any edit through checkBrowseMode() and then goes through moveTo(), which calls beforeScroll
 * and afterScroll and emits currentChanged. Rows are fetched through rowAt(), so in paged mode a
 * move or a value read may run the query further. A bookmark is the key value when a key field is
 * set and the value is not null; otherwise it is the position wrapped in a list, which
 * gotoBookmark() recognises by its type. locate() and gotoBookmark() scan the rows from the first,
 * comparing with matches().
 */
#include "core/DataSet.h"

#include "core/AppError.h"
#include "core/DataSetImpl.h"
#include "core/ValueText.h"

namespace {

// Nulls match only nulls. If either side is text, both are compared as text with the given case
// rule, so 5 finds "5"; any other values must compare as equivalent.
bool matches(const QVariant& cell, const QVariant& wanted, Qt::CaseSensitivity cs) {
    if (cell.isNull() || wanted.isNull())
        return cell.isNull() && wanted.isNull();
    if (cell.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
        return cell.toString().compare(wanted.toString(), cs) == 0;
    return QVariant::compare(cell, wanted) == QPartialOrdering::Equivalent;
}

} // namespace

// --- navigation --------------------------------------------------------------------

int DataSet::recordCount() const {
    return d->count();
}
int DataSet::recNo() const {
    return d->cur;
}
bool DataSet::isEmpty() const {
    return d->count() == 0;
}
bool DataSet::bof() const {
    return d->bof;
}
bool DataSet::eof() const {
    return d->eof;
}

void DataSet::moveTo(int row) {
    if (!d->active)
        return;
    // Both are taken before checkBrowseMode, which may drop an untouched new row. Leaving such a
    // row at 2 for row 4 makes the target 3.
    const int leaving = d->cur;
    const int before = d->count();
    checkBrowseMode(*this);
    // An untouched new row vanished on leaving it; rows behind it moved up.
    if (d->count() < before && row > leaving)
        --row;
    const int n = d->count();
    if (n == 0) {
        d->bof = d->eof = true;
        return;
    }
    // The target is clamped, so moveTo(-5) goes to the first row and moveTo(99) on 10 rows goes to
    // row 9. Staying on the same row calls no handlers.
    row = qBound(0, row, n - 1);
    if (row == d->cur)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    // Fetched before cur changes. In paged mode this may read on or restart the window, and if it
    // fails the current row stays as it was.
    d->rowAt(row);
    d->cur = row;
    d->bof = d->eof = false;
    if (!d->disable)
        emit currentChanged(d->cur);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::first() {
    moveTo(0);
    // Set after moveTo, which clears both flags, so moving onto an end row still reports it.
    d->bof = true;
    d->eof = d->count() == 0;
}

void DataSet::last() {
    moveTo(d->count() - 1);
    d->eof = true;
    d->bof = d->count() == 0;
}

void DataSet::next() {
    if (!d->active)
        return;
    // At the last row, or on an empty data set, next() does not move: it ends any edit and sets
    // eof, which stops a loop over the rows.
    if (d->cur >= d->count() - 1) {
        checkBrowseMode(*this);
        d->eof = true;
        return;
    }
    moveTo(d->cur + 1);
}

void DataSet::prior() {
    if (!d->active)
        return;
    if (d->cur <= 0) {
        checkBrowseMode(*this);
        d->bof = true;
        return;
    }
    moveTo(d->cur - 1);
}

bool DataSet::locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs) {
    const int col = fieldIndex(field);
    if (!d->active || col < 0)
        return false;
    checkBrowseMode(*this);
    for (int r = 0; r < d->count(); ++r) {
        if (matches(d->rowAt(r).values.at(col), value, cs)) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// A found row counts as a scroll even when it already was current: the
// windows load their detail views from afterScroll.
void DataSet::scrollTo(int row) {
    if (row != d->cur) {
        moveTo(row);
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    if (afterScroll)
        afterScroll(*this);
}

DataSet::Bookmark DataSet::bookmark() const {
    if (!d->active || d->cur < 0)
        return {};
    const int key = d->keyIndex();
    if (key >= 0 && !d->rowAt(d->cur).values.at(key).isNull())
        return d->rowAt(d->cur).values.at(key);
    return QVariantList{d->cur}; // a position; keys are never lists
}

bool DataSet::gotoBookmark(const Bookmark& mark) {
    if (!d->active || !mark.isValid())
        return false;
    checkBrowseMode(*this);
    if (mark.typeId() == QMetaType::QVariantList) {
        const int pos = mark.toList().value(0).toInt();
        // A position outside the current row count fails rather than being clamped.
        if (pos < 0 || pos >= d->count())
            return false;
        scrollTo(pos);
        return true;
    }
    const int key = d->keyIndex();
    if (key < 0)
        return false;
    for (int r = 0; r < d->count(); ++r) {
        // Compared case-sensitively, so a text key must match exactly.
        if (matches(d->rowAt(r).values.at(key), mark, Qt::CaseSensitive)) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// --- values ------------------------------------------------------------------------

QVariant DataSet::value(const QString& field) const {
    const int col = fieldIndex(field);
    if (!d->active || d->cur < 0 || col < 0)
        return {};
    // Edits are made in the row itself, so while editing this returns the edited values.
    return d->rowAt(d->cur).values.at(col);
}

QVariant DataSet::value(int row, int column) const {
    if (!d->active || row < 0 || row >= d->count() || column < 0 || column >= d->fields.size())
        return {};
    return d->rowAt(row).values.at(column);
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    if (!d->active)
        throw AppError(QStringLiteral("数据集没有打开，无法修改。"));
    const int col = fieldIndex(field);
    if (col < 0)
        throw AppError(QStringLiteral("找不到字段：%1").arg(field));
    // In Browse the first change starts Edit, and on an empty data set edit() appends a row first.
    // In Edit or Insert the value goes straight into the row and marks it modified, so leaving the
    // row posts it.
    if (d->state == State::Browse)
        edit();
    d->rows[d->cur].values[col] = value;
    d->modified = true;
    if (!d->disable)
        emit rowChanged(d->cur);
}

QString DataSet::displayText(int row, int column) const {
    if (column < 0 || column >= d->fields.size())
        return {};
    // Goes through value(row, column), so a row out of range passes an invalid value to
    // ValueText::display.
    return ValueText::display(d->fields.at(column), value(row, column));
}
