/*
 * Drives one waybill through a DataSet over a staging table: loading copies a row of expressList
 * into it or empties it for a new one, and the data set's handlers supply defaults, run the
 * checks, store the waybill and react to cancel, delete and scroll. prepare() must run before the
 * first load, since the select and the copy are built from m_columns. A save opens a savepoint in
 * qryEditBeforePost, after the questions, and it is committed by qryEditAfterPost or by save() on
 * failure, with m_storing handing it between them. Company and sender pickers keep their lists as
 * Items whose key is the row ID, and every picked value reaches the row through writeValue, which
 * starts an edit.
 */
#include "waybills/logic/WaybillEditor.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/ListChangeFlags.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SqlCondition.h"
#include "core/SqlDialect.h"
#include "core/SqlSavepoint.h"
#include "waybills/logic/OptionTable.h"
#include "waybills/logic/StagedWaybill.h"
#include "waybills/logic/WaybillNumbering.h"
#include "waybills/logic/WaybillSaveChecks.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Every statement on the staging table goes through this one name, so this file and StagedWaybill
// name the same table.
const QString& kEditTable = StagedWaybill::Table;

// Whitespace counts as blank, so an ID or number of spaces is treated as missing.
bool isBlank(const QVariant& v) {
    return v.toString().trimmed().isEmpty();
}

} // namespace

// Each handler forwards to a member, so post, cancel, delete and scroll run the editor's defaults
// and checks; any state change may change which arrows are enabled.
WaybillEditor::WaybillEditor(QObject* parent) : QObject(parent) {
    m_edit.setTableName(kEditTable);
    m_edit.setKeyField(QStringLiteral("ID"));
    m_edit.onNewRecord = [this](DataSet&) { qryEditNewRecord(); };
    m_edit.beforePost = [this](DataSet&) { qryEditBeforePost(); };
    m_edit.afterPost = [this](DataSet&) { qryEditAfterPost(); };
    m_edit.afterCancel = [this](DataSet&) { qryEditAfterCancel(); };
    m_edit.beforeDelete = [this](DataSet&) { qryEditBeforeDelete(); };
    m_edit.afterDelete = [this](DataSet&) { qryEditAfterDelete(); };
    m_edit.afterScroll = [this](DataSet&) { qryEditAfterScroll(); };
    connect(&m_edit, &DataSet::stateChanged, this, &WaybillEditor::navigationChanged);
}

WaybillEditor::~WaybillEditor() {
    // The handlers point back at this object, which is half gone by the
    // time the data set member is destroyed.
    m_edit.afterScroll = nullptr;
    m_edit.afterCancel = nullptr;
}

// Clears the window flags and reads the column lists; the sender list is read without its default,
// which only qryEditNewRecord applies.
void WaybillEditor::prepare() {
    LastSavedID.clear();
    BrowseStale = false;
    BulkChanged = false;
    m_userColumns = WaybillColumns::userColumns();
    m_columns = WaybillColumns::working(m_userColumns);
    readSenders();
    readCompanies();
}

bool WaybillEditor::isEditing() const {
    return m_edit.state() == DataSet::State::Edit || m_edit.state() == DataSet::State::Insert;
}

bool WaybillEditor::isInserting() const {
    return m_edit.state() == DataSet::State::Insert;
}

bool WaybillEditor::holdsRow() const {
    return m_edit.isActive() && !m_edit.isEmpty();
}

// --- loading ------------------------------------------------------------------

void WaybillEditor::LoadEditRecord(const QString& id) {
    // An open editor ignores a blank id while a waybill is being entered or edited, or while it
    // holds no row, so typed work is never dropped; any other load closes it first.
    const QString key = id.trimmed();
    if (m_edit.isActive()) {
        if (key.isEmpty() && (isEditing() || m_edit.isEmpty()))
            return;
        m_edit.close();
    }
    // The select and the insert list the same columns in the same order, so the staging row's
    // fields line up with m_columns; the table is emptied first so it holds only the copied row.
    const QString columns = m_columns.join(u',');
    m_edit.setSql(QStringLiteral("select ") + columns + QStringLiteral(" from ") + kEditTable);
    ExecSQL(QStringLiteral("delete from ") + kEditTable);
    if (!key.isEmpty())
        ExecSQLParams(QStringLiteral("insert into ") + kEditTable + u'(' + columns +
                          QStringLiteral(") select ") + columns +
                          QStringLiteral(" from expressList where id=?"),
                      {key});
    m_edit.open();
    // A blank id leaves the table empty and appends, which fires qryEditNewRecord for the
    // defaults.
    if (key.isEmpty())
        m_edit.append();
}

void WaybillEditor::append() {
    // With a row held the staging table is cleared and reopened, so the new waybill starts from an
    // empty table; a data set never opened is opened by LoadEditRecord, which appends itself; an
    // open empty one is appended to directly.
    if (holdsRow()) {
        m_edit.close();
        ExecSQL(QStringLiteral("delete from ") + kEditTable);
        m_edit.open();
    } else if (!m_edit.isActive()) {
        LoadEditRecord(QString());
        return;
    }
    m_edit.append();
}

void WaybillEditor::edit() {
    m_edit.edit();
}

bool WaybillEditor::save(bool followUp) {
    emit aboutToSave();
    try {
        // post runs qryEditBeforePost (checks, savepoint, number) and then qryEditAfterPost
        // (store, commit); Abort is a declined question, and finishStoring commits whatever
        // savepoint is still open.
        m_edit.post();
    } catch (const Abort&) {
        finishStoring();
        return false;
    } catch (...) {
        // What was written before the failure stays written, as it did
        // when every statement was a commit of its own.
        try {
            finishStoring();
        } catch (...) {
            // The failure being reported says more than this one.
        }
        throw;
    }
    finishStoring();
    if (followUp) {
        // With POSTEDAUTONEW at "1" a new waybill follows; otherwise the stored waybill is loaded
        // back from expressList under its new ID.
        if (ReadComSys(QStringLiteral("POSTEDAUTONEW"), QStringLiteral("0")) == QLatin1String("1"))
            LoadEditRecord(QString());
        else
            LoadEditRecord(LastSavedID);
    }
    return true;
}

bool WaybillEditor::saveNew(const QList<QPair<QString, QString>>& values) {
    // prepare clears LastSavedID and rereads the lists, so a declined save leaves LastSavedID
    // empty.
    prepare();
    LoadEditRecord(QString());
    setColumnValues(values);
    return save(false);
}

QString WaybillEditor::lastSavedNumber() const {
    if (LastSavedID.isEmpty())
        return {};
    // Read back from expressList, since the number taken under the lock at save time may differ
    // from the one proposed earlier.
    QSqlQuery stored =
        OpenQuery(QStringLiteral("select FNo from expressList where ID=?"), {LastSavedID});
    return stored.next() ? stored.value(0).toString() : QString();
}

bool WaybillEditor::startUnlessEditing() {
    if (isEditing())
        return false;
    append();
    return true;
}

void WaybillEditor::cancel() {
    m_edit.cancel();
}

bool WaybillEditor::cancelAsking() {
    if (!isEditing())
        return false;
    if (hasChanges() && !Prompter::current().ask(QStringLiteral("要放弃对当前单据所做的修改吗？"),
                                                 QStringLiteral("询问")))
        return false;
    cancel();
    return true;
}

bool WaybillEditor::hasChanges() const {
    if (!isEditing())
        return false;
    // The date lives outside the data set, so a picked date counts by comparison with the one
    // shown on load; goods lines count by their modified state or cached updates.
    if (m_edit.modified() || m_date != m_shownDate)
        return true;
    return m_detail && m_detail->isActive() &&
           (m_detail->modified() || m_detail->hasPendingUpdates());
}

bool WaybillEditor::remove() {
    try {
        // Abort comes from qryEditBeforeDelete when the user declines; other errors pass through.
        m_edit.remove();
    } catch (const Abort&) {
        return false;
    }
    return true;
}

void WaybillEditor::setColumnValues(const QList<QPair<QString, QString>>& values) {
    // A first pass resolves every value, so an unknown column, company or bad date throws before
    // anything is written; the company is applied first because it proposes a number, which a FNo
    // among the rest then overwrites, e.g. {FNo "A1", shipType "2"} ends with FNo "A1".
    int company = -1;
    QDate date;
    QList<QPair<QString, QString>> rest;
    for (const auto& [name, value] : values) {
        // The first column, ID, is the database's to give.
        const int field = columnByNameOrCaption(name);
        // Index 0 is ID, the first column of the select, so it is rejected along with unknown
        // names.
        if (field <= 0)
            throw AppError(QStringLiteral("没有名为“%1”的单据栏目").arg(name));
        const QString column = m_edit.field(field).name;
        if (column == QLatin1String("shipType")) {
            company = findCompany(value);
            if (company < 0)
                throw AppError(QStringLiteral("没有名为“%1”的快递公司").arg(value));
        } else if (column == QLatin1String("FDate")) {
            date = StrToDateTimeDef(value).date();
            if (!date.isValid())
                throw AppError(QStringLiteral("“%1”不是有效的日期").arg(value));
        } else {
            rest.push_back({column, value});
        }
    }
    if (company >= 0)
        chooseCompany(company);
    if (date.isValid())
        setDate(date);
    for (const auto& [column, value] : rest)
        writeValue(column, value);
}

void WaybillEditor::ensureEditing() {
    if (isEditing())
        return;
    if (holdsRow())
        m_edit.edit();
    else
        append();
}

int WaybillEditor::listId() const {
    // A new waybill carries -1 as ID once posted and nothing before, so both report as 0.
    return holdsRow() ? qMax(0, m_edit.value("ID").toInt()) : 0;
}

void WaybillEditor::takeOption(const QString& column, int id) {
    if (id <= 0)
        return;
    // The option's name is written, not its id; a null name leaves the column as it is.
    const QVariant name = OptionTable::nameOf(column, id);
    if (!name.isNull())
        writeValue(column, name);
}

void WaybillEditor::entryPageShown() {
    // With SWITCHINAUTONEW at "1" the page always shows a new waybill, keeping one already being
    // inserted.
    if (ReadComSys(QStringLiteral("SWITCHINAUTONEW"), QStringLiteral("0")) == QLatin1String("1")) {
        if (!isInserting())
            LoadEditRecord(QString());
        return;
    }
    // A waybill being typed is never dropped for the browse list's current
    // one: the flag stays for when it is saved or cancelled.
    if (isEditing())
        return;
    const bool browseHasRows = m_browse.hasRows && m_browse.hasRows();
    // The browse row is loaded again only after a bulk change, on an empty list or when the editor
    // was never opened; empty list or missing callbacks give a blank id, that is, a new waybill.
    if (BulkChanged || !browseHasRows || !m_edit.isActive()) {
        BulkChanged = false;
        LoadEditRecord(browseHasRows && m_browse.currentId ? m_browse.currentId() : QString());
    }
}

// --- the handlers -----------------------------------------------------------------

void WaybillEditor::qryEditAfterScroll() {
    // A new or empty row shows today; a stored one shows its FDate's day, today when it does not
    // parse. m_shownDate is the baseline hasChanges compares against.
    const bool fresh = isInserting() || m_edit.isEmpty();
    const QDateTime stored =
        fresh ? QDateTime() : StrToDateTimeDef(m_edit.value("FDate").toString());
    m_date = stored.isValid() ? stored.date() : QDate::currentDate();
    m_shownDate = m_date;
    emit dateShown(m_date);
    emit moved();
}

void WaybillEditor::qryEditNewRecord() {
    // The sender: the default of the sender book.
    if (SenderListChanged) {
        // When another window changed the sender book it is reread, and the default is the
        // isDefault row met last while reading; -1 when there is none.
        readSenders();
        SenderListChanged = false;
        int index = -1;
        for (int i = 0; i < m_senders.size(); ++i)
            if (m_defaultSender.isValid() && m_senders.at(i).key == m_defaultSender)
                index = i;
        setSenderIndex(index);
    } else {
        // Otherwise the default is the lowest ID with isDefault=1, looked up afresh; 0 or no row
        // keeps the current index.
        const QVariant def =
            GetFieldValue(QStringLiteral("isDefault"), SqlCondition(QStringLiteral("=1")),
                          QStringLiteral("top 1 ID"), SqlCondition(QStringLiteral("order by ID")),
                          QStringLiteral("fromInfo"), QMetaType::Int);
        for (int i = 0; i < m_senders.size(); ++i)
            if (def.toInt() != 0 && m_senders.at(i).key.toInt() == def.toInt())
                setSenderIndex(i);
    }
    // Without a default the first sender is taken; with no senders the index stays -1 and
    // chooseSender writes nothing.
    if (m_senderIndex < 0 && !m_senders.isEmpty())
        setSenderIndex(0);
    chooseSender(m_senderIndex);

    // The company: the only one, else the default one, else the first.
    if (m_companies.size() == 1) {
        selectCompany(0);
    } else if (!m_companies.isEmpty()) {
        const QVariant def =
            GetFieldValue(QStringLiteral("isDefault"), SqlCondition(QStringLiteral("=1")),
                          QStringLiteral("top 1 id"), SqlCondition(QStringLiteral("order by id")),
                          QStringLiteral("shipType"), QMetaType::Int);
        // A default not in the list, or none, leaves index 0, the first company.
        int index = 0;
        for (int i = 0; i < m_companies.size(); ++i)
            if (def.toInt() != 0 && m_companies.at(i).key.toInt() == def.toInt())
                index = i;
        selectCompany(index);
    }
    // The number, else the first box of the recipient.
    emit focusWanted(
        isBlank(m_edit.value("FNo"))
            ? QStringLiteral("FNo")
            : WaybillColumns::inBox(WaybillColumns::Group::Recipient).constFirst()->name);
}

void WaybillEditor::qryEditBeforePost() {
    // A new row gets -1 as ID, and every other row of the staging table is deleted before the
    // store.
    if (isBlank(m_edit.value("ID")))
        m_edit.setValue("ID", -1);
    ExecSQLParams(QStringLiteral("delete from ") + kEditTable + QStringLiteral(" where id<>?"),
                  {m_edit.value("ID")});
    // FDate takes the picked day and the current time cut to whole seconds, e.g. 14:05:09.731
    // becomes 14:05:09.
    const QTime now = QTime::currentTime();
    m_edit.setValue("FDate", QDateTime(m_date.isValid() ? m_date : QDate::currentDate(),
                                       QTime(now.hour(), now.minute(), now.second())));
    // Both questions come before the savepoint opens, so an Abort here leaves nothing to commit.
    if (!WaybillSaveChecks::cleanTexts(m_edit, m_userColumns) &&
        !Prompter::current().ask(QStringLiteral("您没有录入任何收件人信息，确实要保存吗？"),
                                 QStringLiteral("询问")))
        throw Abort();
    if (isInserting() && !WaybillSaveChecks::repeatCheckPasses(m_edit))
        throw Abort();
    // The staging row and the stored waybill reach the disk in one commit,
    // not one each: every commit waits for the disk twice. It starts only
    // now, so no question waits with the database locked.
    if (!m_storing)
        m_storing = std::make_unique<SqlSavepoint>();
    // The number is taken under the write lock: one proposed earlier may
    // have been stored by another program meanwhile. A number the user typed
    // stays as typed.
    const QString number = m_edit.value("FNo").toString();
    // Example: 1001 was proposed and another program stored 1001 meanwhile; the unchanged value
    // equals m_proposedNo and is proposed again, now under the lock. A typed 2005 differs and
    // stays. ProposeBillNo acts only on a new waybill.
    if (isBlank(number) || number == m_proposedNo)
        ProposeBillNo();
}

void WaybillEditor::finishStoring() {
    // m_storing is moved out first, so a commit that throws leaves no savepoint behind and a
    // second call, as save makes after a post, does nothing.
    const std::unique_ptr<SqlSavepoint> storing = std::move(m_storing);
    if (storing)
        storing->commit();
}

void WaybillEditor::qryEditAfterPost() {
    // Runs inside the savepoint opened before the post; the stored ID becomes LastSavedID, which
    // save's follow-up loads, and the browse list is marked stale.
    const QVariant id = StagedWaybill::store(m_edit, m_detail, m_columns, m_userColumns);
    LastSavedID = id.toString();
    BrowseStale = true;
    finishStoring();
}

void WaybillEditor::qryEditAfterCancel() {
    // Cached goods-line changes go with the waybill's; a cancelled new waybill leaves the editor
    // empty, so the browse list moves to its first row, which loads it while the entry page is
    // shown.
    if (m_detail && m_detail->isActive())
        m_detail->cancelUpdates();
    if (m_edit.isEmpty() && m_browse.hasRows && m_browse.hasRows() && m_browse.first)
        m_browse.first();
}

void WaybillEditor::qryEditBeforeDelete() {
    if (!Prompter::current().ask(QStringLiteral("确实要删除该条记录吗？"), QStringLiteral("询问")))
        throw Abort();
    // The goods lines are deleted before their waybill, both under one savepoint.
    const QVariant id = m_edit.value("ID");
    SqlSavepoint transaction;
    ExecSQLParams(QStringLiteral("delete from expressDetail where ListID=?"), {id});
    ExecSQLParams(QStringLiteral("delete from expressList where ID=?"), {id});
    transaction.commit();
}

void WaybillEditor::qryEditAfterDelete() {
    // The list is refreshed before moving to its first row, so the deleted waybill is not among
    // its rows.
    BrowseStale = true;
    if (m_browse.refresh)
        m_browse.refresh();
    if (m_browse.first && m_browse.hasRows && m_browse.hasRows())
        m_browse.first();
}

// --- numbers ------------------------------------------------------------------------

void WaybillEditor::ProposeBillNo() {
    // Only a new waybill gets a number; without a company the proposal and FNo are empty.
    if (!isInserting())
        return;
    const int index = companyIndex();
    m_proposedNo = index < 0 ? QString() : WaybillNumbering::proposed(m_companies.at(index).key);
    writeValue(QStringLiteral("FNo"), m_proposedNo);
}

// --- previous and next ----------------------------------------------------------------

bool WaybillEditor::step(bool forward) {
    // With a new or no row the id bound is dropped, finding the first (forward) or last waybill by
    // id. E.g. ids 3, 7, 9: forward from 7 loads 9; forward from 9 finds nothing, so m_nextFound
    // turns false and m_priorFound true.
    const QString cur = isInserting() || !holdsRow() ? QString() : m_edit.value("ID").toString();
    QString extra = forward ? QStringLiteral("and id>?") : QStringLiteral("and id<?");
    QVariantList values{cur};
    if (cur.isEmpty()) {
        extra.clear();
        values.clear();
    }
    extra += forward ? QStringLiteral(" order by id") : QStringLiteral(" order by id desc");
    const QVariant found = GetFieldValue(QString(), SqlCondition(), QStringLiteral("top 1 id"),
                                         SqlCondition(extra, values), QStringLiteral("expressList"),
                                         QMetaType::QVariant);
    const bool ok = !found.isNull() && found.isValid();
    (forward ? m_nextFound : m_priorFound) = ok;
    (forward ? m_priorFound : m_nextFound) = true;
    if (ok)
        LoadEditRecord(found.toString());
    emit navigationChanged();
    return ok;
}

// --- date ---------------------------------------------------------------------------

void WaybillEditor::setDate(const QDate& date) {
    // The day already shown changes nothing; another day starts an edit, so hasChanges and the
    // save see it.
    if (date == m_date)
        return;
    m_date = date;
    if (!isEditing())
        m_edit.edit();
}

// --- companies ------------------------------------------------------------------------

void WaybillEditor::readCompanies() {
    // Companies with a blank name are skipped, so positions in m_companies are not IDs; key holds
    // the ID.
    m_companies.clear();
    QSqlQuery q = OpenQuery(QStringLiteral("select id,shipName from shipType order by id"));
    while (q.next())
        if (!q.value(1).toString().trimmed().isEmpty())
            m_companies.push_back({q.value(1).toString(), q.value(0).toInt()});
    emit companiesReset();
}

int WaybillEditor::companyIndex() const {
    if (!holdsRow())
        return -1;
    const QVariant v = m_edit.value("shipType");
    // No company, or a shipType missing from the list, gives -1.
    if (isBlank(v))
        return -1;
    for (int i = 0; i < m_companies.size(); ++i)
        if (m_companies.at(i).key.toInt() == v.toInt())
            return i;
    return -1;
}

void WaybillEditor::selectCompany(int index) {
    if (index < 0 || index >= m_companies.size())
        return;
    writeValue(QStringLiteral("shipType"), m_companies.at(index).key);
    ProposeBillNo();
}

void WaybillEditor::chooseCompany(int index) {
    selectCompany(index);
}

int WaybillEditor::findCompany(const QString& text) const {
    // An ID match wins over a name: "3" picks the company with ID 3 even if another is named "3";
    // names compare trimmed and without regard to case.
    const QString t = text.trimmed();
    bool isNumber = false;
    const int id = t.toInt(&isNumber);
    for (int i = 0; i < m_companies.size(); ++i)
        if (isNumber && m_companies.at(i).key.toInt() == id)
            return i;
    for (int i = 0; i < m_companies.size(); ++i)
        if (m_companies.at(i).text.compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void WaybillEditor::refreshCompaniesIfChanged() {
    if (!ShipTypeListChanged)
        return;
    readCompanies();
    ShipTypeListChanged = false;
}

// On a new installation the window starts a waybill before there is any
// sender or company; once the user has added them, that waybill must not
// stay without them.
void WaybillEditor::refreshListsIfChanged() {
    if (!ShipTypeListChanged && !SenderListChanged)
        return;
    // A fresh new waybill is restarted rather than rereading the senders here, so qryEditNewRecord
    // still sees SenderListChanged and applies the book's default; whether it was untouched is
    // taken before anything is reread.
    const bool untouched = isInserting() && !hasChanges();
    refreshCompaniesIfChanged();
    if (untouched)
        append(); // the sender book is read with the defaults
    else
        refreshSendersIfChanged();
}

// --- senders -----------------------------------------------------------------------------

void WaybillEditor::readSenders() {
    // The chosen sender is remembered by key and found again after the reread, -1 when it is gone;
    // the text joins name and address, and blank ones are skipped.
    const QVariant kept = m_senderIndex >= 0 && m_senderIndex < m_senders.size()
                              ? m_senders.at(m_senderIndex).key
                              : QVariant();
    m_senders.clear();
    m_defaultSender = QVariant();
    QSqlQuery q =
        OpenQuery(QStringLiteral("select ID,fromName,fromAdd,isDefault from fromInfo order by ID"));
    while (q.next()) {
        const QString text = q.value(1).toString() + u' ' + q.value(2).toString();
        if (text.trimmed().isEmpty())
            continue;
        m_senders.push_back({text, q.value(0).toInt()});
        if (q.value(3).toInt() == 1)
            m_defaultSender = q.value(0).toInt();
    }
    m_senderIndex = -1;
    for (int i = 0; i < m_senders.size(); ++i)
        if (kept.isValid() && m_senders.at(i).key == kept)
            m_senderIndex = i;
    emit sendersReset();
}

void WaybillEditor::setSenderIndex(int index) {
    // senderIndexChanged is emitted only on a real change.
    if (index == m_senderIndex)
        return;
    m_senderIndex = index;
    emit senderIndexChanged(index);
}

void WaybillEditor::chooseSender(int index) {
    // An index past the end becomes -1; a negative one stays negative; either writes nothing.
    setSenderIndex(index < m_senders.size() ? index : -1);
    if (m_senderIndex < 0)
        return;
    // The sender book keeps every sender column under the waybill's names.
    static const QStringList columns = WaybillColumns::ofGroup(WaybillColumns::Group::Sender);
    QSqlQuery q = OpenQuery(QStringLiteral("select ") + columns.join(u',') +
                                QStringLiteral(" from fromInfo where ID=?"),
                            {m_senders.at(m_senderIndex).key});
    if (!q.next())
        return;
    for (int i = 0; i < columns.size(); ++i)
        writeValue(columns.at(i), q.value(i).toString());
}

void WaybillEditor::refreshSendersIfChanged() {
    if (!SenderListChanged)
        return;
    readSenders();
    SenderListChanged = false;
}

// --- the recipient book ------------------------------------------------------------------------

const QStringList& WaybillEditor::recipientColumns() {
    // Built once for the process from the recipient book's grid order.
    static const QStringList columns = [] {
        QStringList names;
        for (const WaybillColumns::Column* c :
             WaybillColumns::book(WaybillColumns::Group::Recipient))
            names << c->name;
        return names;
    }();
    return columns;
}

void WaybillEditor::takeRecipient(const std::function<QVariant(const QString&)>& valueOf) {
    for (const QString& c : recipientColumns())
        writeValue(c, valueOf(c).toString());
}

void WaybillEditor::addRecipientToBook(const std::function<bool(QString&)>& chooseGroup) {
    // Values come from the held row, blank with none; all blank throws before the group is asked.
    QVariantList values;
    bool allBlank = true;
    for (const QString& c : recipientColumns()) {
        const QString v = holdsRow() ? m_edit.value(c).toString() : QString();
        values << v;
        allBlank = allBlank && v.trimmed().isEmpty();
    }
    if (allBlank)
        throw AppError(QStringLiteral("以下收件人信息全部为空，无法加入！"));
    QString group;
    if (!chooseGroup(group))
        return;
    // toName must be among recipientColumns(); a name already in the book only asks, it never
    // blocks.
    const QString toName =
        values.at(recipientColumns().indexOf(QStringLiteral("toName"))).toString();
    if (!toName.trimmed().isEmpty() &&
        !IsQueryEmpty(QStringLiteral("select id from toInfo where toName=?"), {toName}) &&
        !Prompter::current().ask(QStringLiteral("姓名为") + toName +
                                     QStringLiteral("的收件人信息已存在，确定要再次加入吗？"),
                                 QStringLiteral("询问")))
        return;
    // The group goes first, to match FType at the head of the column list.
    values.prepend(group);
    ExecSQLParams(QStringLiteral("insert into toInfo(FType,") + recipientColumns().join(u',') +
                      QStringLiteral(")values(") +
                      QStringList(values.size(), QStringLiteral("?")).join(u',') + u')',
                  values);
    Prompter::current().inform(QStringLiteral("添加常用收件人成功！"), QStringLiteral("提示"));
}

// --- helpers --------------------------------------------------------------------------------

// A caption is what the user knows a column by; the name wins where a
// caption happens to equal another column's name.
int WaybillEditor::columnByNameOrCaption(const QString& name) const {
    const int byName = m_edit.fieldIndex(name);
    if (byName >= 0)
        return byName;
    // Captions are compared with the trimmed name, names as given.
    for (int i = 0; i < m_edit.fieldCount(); ++i)
        if (WaybillColumns::caption(m_edit.field(i).name, m_userColumns) == name.trimmed())
            return i;
    return -1;
}

void WaybillEditor::writeValue(const QString& column, const QVariant& value) {
    // Nothing is written while the data set is closed; otherwise it enters edit state first, which
    // is how choosing a company or sender on a shown waybill starts an edit.
    if (!m_edit.isActive())
        return;
    if (!isEditing())
        m_edit.edit();
    m_edit.setValue(column, value);
}
