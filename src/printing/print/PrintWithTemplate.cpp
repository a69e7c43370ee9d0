/*
 * Checks that a print request may run, then hands it to a TSupComm run. The checks throw AppError
 * before a cursor or record changes, so a refusal leaves nothing to undo. While the job runs, a
 * wait cursor shows and the data set's current record is kept. Both are scoped objects, so they
 * are undone even when RunTemplate throws. The organisation text is kept in one process-wide
 * string and read afresh by each job. The parts overload takes the first part itself and lets the
 * TSupComm draw the rest through setNextPart.
 */
#include "printing/print/PrintWithTemplate.h"

#include "core/AppError.h"
#include "core/DataSet.h"
#include "printing/print/TSupComm.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// A function-local static exists from its first use, whatever the start-up order; it stays empty
// until SetPrintUserOrg is called.
QString& userOrgSlot() {
    static QString text;
    return text;
}

class WaitCursor {
public:
    WaitCursor() {
        // Only a GUI application has a cursor to override. In a console run nothing is set, and
        // m_set stops the destructor from restoring a cursor it never pushed.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor() {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set = false;
};

// Puts the data set back on the record it was on, however the job ends.
class BookmarkKeeper {
public:
    // A data set that is not active gets no bookmark, so the destructor's isValid check leaves it
    // alone.
    explicit BookmarkKeeper(DataSet* ds) : m_ds(ds) {
        if (m_ds && m_ds->isActive())
            m_mark = m_ds->bookmark();
    }
    ~BookmarkKeeper() {
        if (m_ds && m_ds->isActive() && m_mark.isValid())
            m_ds->gotoBookmark(m_mark);
    }
    BookmarkKeeper(const BookmarkKeeper&) = delete;
    BookmarkKeeper& operator=(const BookmarkKeeper&) = delete;

private:
    DataSet* m_ds;
    DataSet::Bookmark m_mark;
};

} // namespace

void SetPrintUserOrg(const QString& userOrg) {
    userOrgSlot() = userOrg;
}

QString PrintUserOrg() {
    return userOrgSlot();
}

namespace {

// Design mode and a null data set skip every check. A data set in Edit or Insert is refused. An
// empty one passes only with non-blank variables: "|No@1" passes, "   " is refused.
void checkPrintable(PrintMode mode, const DataSet* dataSet, const QString& itemValues) {
    if (mode == PrintMode::Design || !dataSet)
        return;
    const DataSet::State state = dataSet->state();
    if (state == DataSet::State::Edit || state == DataSet::State::Insert)
        throw AppError(QStringLiteral("请先保存数据后再打印或预览！"));
    if (dataSet->isEmpty() && itemValues.trimmed().isEmpty())
        throw AppError(QStringLiteral("当前没有任何数据，不能打印或预览！"));
}

} // namespace

bool PrintWithTemplate(const QString& code, PrintMode mode, DataSet* dataSet,
                       const QString& groupField, const QString& itemValues,
                       const PrintOutput& output, QString* reached) {
    checkPrintable(mode, dataSet, itemValues);
    TSupComm comm(output);
    WaitCursor wait;
    // Declared after the WaitCursor, so it is destroyed first: the record is restored while the
    // wait cursor still shows.
    BookmarkKeeper keeper(dataSet);
    const bool done =
        comm.RunTemplate(code, PrintUserOrg(), itemValues, dataSet, 1, mode, groupField);
    // Written even when the job did not finish; a TSupComm only sets lastTarget in Print mode.
    if (reached)
        *reached = comm.lastTarget();
    return done;
}

bool PrintWithTemplate(const QString& code, PrintMode mode, const PrintParts& parts,
                       const QString& groupField, const PrintOutput& output, QString* reached) {
    // The first part is pulled here so that its data set and variables pass the checks and feed
    // RunTemplate; the TSupComm asks for the remaining parts later.
    PrintPart first;
    if (!parts(first))
        return false;
    checkPrintable(mode, first.dataSet, first.itemValues);
    TSupComm comm(output);
    comm.setNextPart(parts);
    WaitCursor wait;
    const bool done = comm.RunTemplate(code, PrintUserOrg(), first.itemValues, first.dataSet, 1,
                                       mode, groupField);
    if (reached)
        *reached = comm.lastTarget();
    return done;
}
