#include "waybills/logic/WaybillEditor.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/IniFile.h"
#include "core/JetExpression.h"
#include "core/ListChangeFlags.h"
#include "core/Prompter.h"
#include "core/RepeatCheckDays.h"
#include "core/Settings.h"
#include "core/SqlCondition.h"
#include "core/SqlDialect.h"
#include "core/SqlSavepoint.h"
#include "core/WaybillStore.h"
#include "waybills/logic/OptionTable.h"

#include <QDateTime>
#include <QSqlQuery>
#include <limits>

namespace {

const QString kEditTable = QStringLiteral("expressList_Edit");

bool isBlank(const QVariant& v) {
    return v.toString().trimmed().isEmpty();
}

// Keeps the views of the editor still while the store walks the data sets.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_ds;
};

// The columns the user types free text into: every standard text column and
// the user-defined text columns.
QStringList textColumns(const QList<WaybillColumns::UserColumn>& userColumns) {
    QStringList names;
    for (const WaybillColumns::Column& c : WaybillColumns::standard())
        if (c.entry != WaybillColumns::Entry::CompanyCombo &&
            c.entry != WaybillColumns::Entry::DatePicker)
            names << c.name;
    for (const WaybillColumns::UserColumn& u : userColumns)
        if (u.isText())
            names << u.name;
    return names;
}

} // namespace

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
    const QString key = id.trimmed();
    if (m_edit.isActive()) {
        if (key.isEmpty() && (isEditing() || m_edit.isEmpty()))
            return;
        m_edit.close();
    }
    const QString columns = m_columns.join(u',');
    m_edit.setSql(QStringLiteral("select ") + columns + QStringLiteral(" from ") + kEditTable);
    ExecSQL(QStringLiteral("delete from ") + kEditTable);
    if (!key.isEmpty())
        ExecSQLParams(QStringLiteral("insert into ") + kEditTable + u'(' + columns +
                          QStringLiteral(") select ") + columns +
                          QStringLiteral(" from expressList where id=?"),
                      {key});
    m_edit.open();
    if (key.isEmpty())
        m_edit.append();
}

void WaybillEditor::append() {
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
        if (ReadComSys(QStringLiteral("POSTEDAUTONEW"), QStringLiteral("0")) == QLatin1String("1"))
            LoadEditRecord(QString());
        else
            LoadEditRecord(LastSavedID);
    }
    return true;
}

bool WaybillEditor::saveNew(const QList<QPair<QString, QString>>& values) {
    prepare();
    LoadEditRecord(QString());
    setColumnValues(values);
    return save(false);
}

QString WaybillEditor::lastSavedNumber() const {
    if (LastSavedID.isEmpty())
        return {};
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
    if (m_edit.modified() || m_date != m_shownDate)
        return true;
    return m_detail && m_detail->isActive() &&
           (m_detail->modified() || m_detail->hasPendingUpdates());
}

bool WaybillEditor::remove() {
    try {
        m_edit.remove();
    } catch (const Abort&) {
        return false;
    }
    return true;
}

void WaybillEditor::setColumnValues(const QList<QPair<QString, QString>>& values) {
    int company = -1;
    QDate date;
    QList<QPair<QString, QString>> rest;
    for (const auto& [name, value] : values) {
        // The first column, ID, is the database's to give.
        const int field = columnByNameOrCaption(name);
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
    return holdsRow() ? qMax(0, m_edit.value("ID").toInt()) : 0;
}

void WaybillEditor::takeOption(const QString& column, int id) {
    if (id <= 0)
        return;
    const QVariant name = OptionTable::nameOf(column, id);
    if (!name.isNull())
        writeValue(column, name);
}

void WaybillEditor::entryPageShown() {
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
    if (BulkChanged || !browseHasRows || !m_edit.isActive()) {
        BulkChanged = false;
        LoadEditRecord(browseHasRows && m_browse.currentId ? m_browse.currentId() : QString());
    }
}

// --- the handlers -----------------------------------------------------------------

void WaybillEditor::qryEditAfterScroll() {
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
        readSenders();
        SenderListChanged = false;
        int index = -1;
        for (int i = 0; i < m_senders.size(); ++i)
            if (m_defaultSender.isValid() && m_senders.at(i).key == m_defaultSender)
                index = i;
        setSenderIndex(index);
    } else {
        const QVariant def =
            GetFieldValue(QStringLiteral("isDefault"), SqlCondition(QStringLiteral("=1")),
                          QStringLiteral("top 1 ID"), SqlCondition(QStringLiteral("order by ID")),
                          QStringLiteral("fromInfo"), QMetaType::Int);
        for (int i = 0; i < m_senders.size(); ++i)
            if (def.toInt() != 0 && m_senders.at(i).key.toInt() == def.toInt())
                setSenderIndex(i);
    }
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
        int index = 0;
        for (int i = 0; i < m_companies.size(); ++i)
            if (def.toInt() != 0 && m_companies.at(i).key.toInt() == def.toInt())
                index = i;
        selectCompany(index);
    }
    emit focusWanted(isBlank(m_edit.value("FNo")) ? QStringLiteral("FNo")
                                                  : recipientColumns().constFirst());
}

void WaybillEditor::qryEditBeforePost() {
    if (isBlank(m_edit.value("ID")))
        m_edit.setValue("ID", -1);
    ExecSQLParams(QStringLiteral("delete from ") + kEditTable + QStringLiteral(" where id<>?"),
                  {m_edit.value("ID")});
    const QTime now = QTime::currentTime();
    m_edit.setValue("FDate", QDateTime(m_date.isValid() ? m_date : QDate::currentDate(),
                                       QTime(now.hour(), now.minute(), now.second())));
    bool hasRecipient = false;
    cleanTexts(hasRecipient);
    if (!hasRecipient &&
        !Prompter::current().ask(QStringLiteral("您没有录入任何收件人信息，确实要保存吗？"),
                                 QStringLiteral("询问")))
        throw Abort();
    if (isInserting() && !repeatCheckPasses())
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
    if (isBlank(number) || number == m_proposedNo)
        ProposeBillNo();
}

void WaybillEditor::finishStoring() {
    const std::unique_ptr<SqlSavepoint> storing = std::move(m_storing);
    if (storing)
        storing->commit();
}

// Line breaks and full-width spaces come in with pasted text and would
// break the printed form; the two notes keep their lines on purpose.
void WaybillEditor::cleanTexts(bool& hasRecipient) {
    for (const QString& name : textColumns(m_userColumns)) {
        if (m_edit.fieldIndex(name) < 0)
            continue;
        const QVariant v = m_edit.value(name);
        const bool memo = name.compare(QLatin1String("FMemo"), Qt::CaseInsensitive) == 0 ||
                          name.compare(QLatin1String("FMemo2"), Qt::CaseInsensitive) == 0;
        QString text = v.toString();
        if (!memo && !v.isNull()) {
            text.remove(u'\n').remove(u'\r').remove(QChar(0x3000));
            text = text.trimmed();
            if (text != v.toString())
                m_edit.setValue(name, text);
        }
        if (name.startsWith(QLatin1String("to"), Qt::CaseInsensitive) && !text.trimmed().isEmpty())
            hasRecipient = true;
    }
}

bool WaybillEditor::repeatCheckPasses() {
    const QString toName = m_edit.value("toName").toString();
    const QString clientID = m_edit.value("clientID").toString();
    if (toName.trimmed().isEmpty() && clientID.trimmed().isEmpty())
        return true;
    IniFile ini(FormIniFileName(QStringLiteral("TfrmMain")));
    ini.load();
    if (ini.value(QStringLiteral("sysPar"), QStringLiteral("NearDayRepeat"), QStringLiteral("1")) !=
        QLatin1String("1"))
        return true;
    // Days never set (a new installation) or set to nonsense mean a month:
    // searching the whole history is what "0" asks for, and only then.
    bool ok = false;
    int days = ini.value(QStringLiteral("sysPar"), QStringLiteral("NearDayRepeatDays"))
                   .trimmed()
                   .toInt(&ok);
    if (!ok || days < 0)
        days = DefaultRepeatCheckDays;

    // Equal values without regard to case (the columns compare so); the
    // values are bound, so a name with an apostrophe or a percent sign is
    // looked for as it stands.
    QStringList alternatives;
    QVariantList values;
    if (!toName.trimmed().isEmpty()) {
        alternatives << QStringLiteral("toName=?");
        values << toName;
    }
    if (!clientID.trimmed().isEmpty()) {
        alternatives << QStringLiteral("clientID=?");
        values << clientID;
    }
    QString sql = QStringLiteral("select id,FNo from expressList where (") +
                  alternatives.join(QStringLiteral(" or ")) + u')';
    if (days > 0) {
        sql += QStringLiteral(" and FDate>?");
        values << QDateTime::currentDateTime().addDays(-days);
    }
    if (IsQueryEmpty(sql, values))
        return true;
    const QString since =
        days > 0 ? QStringLiteral("在最近的") + QString::number(days) + QStringLiteral("天时间里，")
                 : QStringLiteral("以前，");
    return Prompter::current().ask(
        since + QStringLiteral("\r") +
            QStringLiteral("与客户ID为[%1]或姓名为[%2]的用户有过交易，").arg(clientID, toName) +
            QStringLiteral("\r") + QStringLiteral("为避免重复填单，请仔细检查是否确认要保存？"),
        QStringLiteral("询问"));
}

void WaybillEditor::qryEditAfterPost() {
    ControlsDisabled quiet(m_edit);
    calculateColumns();
    QVariant id = m_edit.value("ID");
    const bool isNew = id.toInt() == -1;
    {
        SqlSavepoint transaction;
        const QStringList stored = m_columns.mid(1);
        const QString columns = stored.join(u',');
        const QString values = WaybillStore::storedColumns(stored);
        if (isNew) {
            id = ExecInsertSQL(QStringLiteral("insert into expressList(") + columns +
                                   QStringLiteral(")select ") + values + QStringLiteral(" from ") +
                                   kEditTable + QStringLiteral(" where id=?"),
                               {-1});
        } else {
            ExecSQLParams(QStringLiteral("update expressList set (") + columns +
                              QStringLiteral(")=(select ") + values + QStringLiteral(" from ") +
                              kEditTable + QStringLiteral(" where ID=?) where ID=?"),
                          {id, id});
        }
        storeDetailLines(id, isNew);
        transaction.commit();
    }
    LastSavedID = id.toString();
    BrowseStale = true;
    finishStoring();
}

// A calculated column is the user's own expression over the waybill's
// columns; it is worked out by the database on the staging row.
void WaybillEditor::calculateColumns() {
    for (const WaybillColumns::UserColumn& u : m_userColumns) {
        if (u.fieldType != 3 || u.expression.trimmed().isEmpty())
            continue;
        try {
            ExecSQL(QStringLiteral("update ") + kEditTable + QStringLiteral(" set ") + u.name +
                    QStringLiteral("=(") + JetExpression::toSql(u.expression) + u')');
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("自定义项目[") + u.caption +
                           QStringLiteral("]的运算表达式设置有误，错误信息为：\r\r") + e.text());
        }
    }
}

void WaybillEditor::storeDetailLines(const QVariant& id, bool isNew) {
    if (!m_detail || !m_detail->isActive())
        return;
    // Enter on the last cell opens the next line; left empty, it is none.
    if (m_detail->state() == DataSet::State::Insert && !m_detail->modified())
        m_detail->cancel();
    else
        m_detail->post();
    if (isNew) {
        ControlsDisabled quiet(*m_detail);
        // Rewriting the owner is part of the save, not a change by the user.
        const DataSet::Handler check = std::exchange(m_detail->beforePost, nullptr);
        const DataSet::Handler change = std::exchange(m_detail->beforeEdit, nullptr);
        const auto restore = [&] {
            m_detail->beforePost = check;
            m_detail->beforeEdit = change;
        };
        try {
            for (int row = 0; row < m_detail->recordCount(); ++row) {
                m_detail->moveTo(row);
                m_detail->setValue("ListID", id);
                m_detail->post();
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
    m_detail->applyUpdates();
    try {
        for (const WaybillColumns::UserColumn& u : WaybillColumns::detailColumns()) {
            if (u.fieldType != 3 || u.expression.trimmed().isEmpty())
                continue;
            try {
                ExecSQLParams(QStringLiteral("update expressDetail set ") + u.name +
                                  QStringLiteral("=(") + JetExpression::toSql(u.expression) +
                                  QStringLiteral(") where listID=?"),
                              {id});
            } catch (const AppError& e) {
                throw AppError(QStringLiteral("自定义明细项目[") + u.caption +
                               QStringLiteral("]的运算表达式设置有误，错误信息为：\r\r") +
                               e.text());
            }
        }
    } catch (...) {
        // The transaction is rolled back: the lines must be written again
        // by the next save.
        m_detail->rollbackUpdates();
        throw;
    }
}

void WaybillEditor::qryEditAfterCancel() {
    if (m_detail && m_detail->isActive())
        m_detail->cancelUpdates();
    if (m_edit.isEmpty() && m_browse.hasRows && m_browse.hasRows() && m_browse.first)
        m_browse.first();
}

void WaybillEditor::qryEditBeforeDelete() {
    if (!Prompter::current().ask(QStringLiteral("确实要删除该条记录吗？"), QStringLiteral("询问")))
        throw Abort();
    const QVariant id = m_edit.value("ID");
    SqlSavepoint transaction;
    ExecSQLParams(QStringLiteral("delete from expressDetail where ListID=?"), {id});
    ExecSQLParams(QStringLiteral("delete from expressList where ID=?"), {id});
    transaction.commit();
}

void WaybillEditor::qryEditAfterDelete() {
    BrowseStale = true;
    if (m_browse.refresh)
        m_browse.refresh();
    if (m_browse.first && m_browse.hasRows && m_browse.hasRows())
        m_browse.first();
}

// --- numbers ------------------------------------------------------------------------

void WaybillEditor::ProposeBillNo() {
    if (!isInserting())
        return;
    const int index = companyIndex();
    m_proposedNo = index < 0 ? QString() : proposedNumber(m_companies.at(index).key);
    writeValue(QStringLiteral("FNo"), m_proposedNo);
}

QString WaybillEditor::proposedNumber(const QVariant& company) const {
    const int mode =
        ReadComSys(QStringLiteral("BILLNONEWTYPE"), QStringLiteral("0")).toInt() & 0xFF;
    switch (mode) {
    case 0:
        return GetNextNo(QStringLiteral("expressList"), QStringLiteral("FNo"),
                         SqlCondition(QStringLiteral("and shipType=?"), {company}), {}, IncBillNo);
    case 1:
        return GetNextNo(QStringLiteral("expressList"), QStringLiteral("FNo"),
                         SqlCondition(QStringLiteral("and ID=(select max(ID) from expressList "
                                                     "where shipType=?)"),
                                      {company}),
                         {}, IncBillNo);
    case 3: {
        const QDate today = QDate::currentDate();
        const int count = GetFieldValue(QStringLiteral("FDate"),
                                        SqlCondition(QStringLiteral(">=? and FDate<=?"),
                                                     {QDateTime(today, QTime(0, 0, 0)),
                                                      QDateTime(today, QTime(23, 59, 59))}),
                                        QStringLiteral("count(*)+1"), SqlCondition(),
                                        QStringLiteral("expressList"), QMetaType::Int)
                              .toInt();
        return today.toString(QStringLiteral("yyyyMMdd")) +
               QString::number(count).rightJustified(4, u'0');
    }
    default:
        return {};
    }
}

QString WaybillEditor::IncBillNo(const QString& number) {
    const auto fits = [](const QString& digits) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        return ok && n < std::numeric_limits<qint64>::max();
    };
    if (fits(number))
        return IncNumStr(number);
    qsizetype start = number.size();
    while (start > 0 && number.at(start - 1) >= u'0' && number.at(start - 1) <= u'9')
        --start;
    const QString run = number.mid(start);
    if (run.isEmpty() || !fits(run))
        return {};
    return number.left(start) + IncNumStr(run);
}

// --- previous and next ----------------------------------------------------------------

bool WaybillEditor::step(bool forward) {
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
    if (date == m_date)
        return;
    m_date = date;
    if (!isEditing())
        m_edit.edit();
}

// --- companies ------------------------------------------------------------------------

void WaybillEditor::readCompanies() {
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
    const bool untouched = isInserting() && !hasChanges();
    refreshCompaniesIfChanged();
    if (untouched)
        append(); // the sender book is read with the defaults
    else
        refreshSendersIfChanged();
}

// --- senders -----------------------------------------------------------------------------

void WaybillEditor::readSenders() {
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
    if (index == m_senderIndex)
        return;
    m_senderIndex = index;
    emit senderIndexChanged(index);
}

void WaybillEditor::chooseSender(int index) {
    setSenderIndex(index < m_senders.size() ? index : -1);
    if (m_senderIndex < 0)
        return;
    QSqlQuery q = OpenQuery(QStringLiteral("select fromName,fromAdd,fromUnit,fromMPhone,"
                                           "fromUNMPhone,fromZip,fromCity,fromMemo from fromInfo "
                                           "where ID=?"),
                            {m_senders.at(m_senderIndex).key});
    if (!q.next())
        return;
    static const char* const columns[] = {"fromName",     "fromAdd", "fromUnit", "fromMPhone",
                                          "fromUNMPhone", "fromZip", "fromCity", "fromMemo"};
    for (int i = 0; i < 8; ++i)
        writeValue(QString::fromLatin1(columns[i]), q.value(i).toString());
}

void WaybillEditor::refreshSendersIfChanged() {
    if (!SenderListChanged)
        return;
    readSenders();
    SenderListChanged = false;
}

// --- the recipient book ------------------------------------------------------------------------

const QStringList& WaybillEditor::recipientColumns() {
    static const QStringList columns{QStringLiteral("clientID"), QStringLiteral("toName"),
                                     QStringLiteral("toAdd"),    QStringLiteral("toUnit"),
                                     QStringLiteral("toMphone"), QStringLiteral("toZip"),
                                     QStringLiteral("toCity"),   QStringLiteral("toUnMPhone")};
    return columns;
}

void WaybillEditor::takeRecipient(const std::function<QVariant(const QString&)>& valueOf) {
    for (const QString& c : recipientColumns())
        writeValue(c, valueOf(c).toString());
}

void WaybillEditor::addRecipientToBook(const std::function<bool(QString&)>& chooseGroup) {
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
    const QString toName = values.at(1).toString();
    if (!toName.trimmed().isEmpty() &&
        !IsQueryEmpty(QStringLiteral("select id from toInfo where toName=?"), {toName}) &&
        !Prompter::current().ask(QStringLiteral("姓名为") + toName +
                                     QStringLiteral("的收件人信息已存在，确定要再次加入吗？"),
                                 QStringLiteral("询问")))
        return;
    values.prepend(group);
    ExecSQLParams(QStringLiteral("insert into toInfo(FType,clientID,toName,toAdd,toUnit,toMPhone,"
                                 "toZip,toCity,toUNMPhone)values(?,?,?,?,?,?,?,?,?)"),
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
    for (int i = 0; i < m_edit.fieldCount(); ++i)
        if (WaybillColumns::caption(m_edit.field(i).name, m_userColumns) == name.trimmed())
            return i;
    return -1;
}

void WaybillEditor::writeValue(const QString& column, const QVariant& value) {
    if (!m_edit.isActive())
        return;
    if (!isEditing())
        m_edit.edit();
    m_edit.setValue(column, value);
}
