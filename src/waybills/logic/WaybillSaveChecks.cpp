#include "waybills/logic/WaybillSaveChecks.h"

#include "core/DataRoutines.h"
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "core/RepeatCheckDays.h"
#include "core/Settings.h"

#include <QDateTime>

namespace {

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

// Line breaks and full-width spaces come in with pasted text and would
// break the printed form; the two notes keep their lines on purpose.
bool WaybillSaveChecks::cleanTexts(DataSet& edit,
                                   const QList<WaybillColumns::UserColumn>& userColumns) {
    bool hasRecipient = false;
    static const QStringList recipient =
        WaybillColumns::withRole(WaybillColumns::Address, WaybillColumns::Group::Recipient);
    for (const QString& name : textColumns(userColumns)) {
        if (edit.fieldIndex(name) < 0)
            continue;
        const QVariant v = edit.value(name);
        const WaybillColumns::Column* standard = WaybillColumns::find(name);
        const bool memo = standard && standard->entry == WaybillColumns::Entry::MemoEdit;
        QString text = v.toString();
        if (!memo && !v.isNull()) {
            text.remove(u'\n').remove(u'\r').remove(QChar(0x3000));
            text = text.trimmed();
            if (text != v.toString())
                edit.setValue(name, text);
        }
        if (recipient.contains(name, Qt::CaseInsensitive) && !text.trimmed().isEmpty())
            hasRecipient = true;
    }
    return hasRecipient;
}

bool WaybillSaveChecks::repeatCheckPasses(DataSet& edit) {
    const QString toName = edit.value("toName").toString();
    const QString clientID = edit.value("clientID").toString();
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
