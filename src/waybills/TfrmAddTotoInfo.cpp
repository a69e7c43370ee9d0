/*
 * A dialog with one editable combo that lists the recipient groups already stored in toInfo, plus
 * OK and Cancel buttons. OK accepts only when the combo's text is not blank. Cancel rejects. After
 * exec() returns Accepted, the caller reads the chosen or newly typed group through group().
 */
#include "waybills/TfrmAddTotoInfo.h"

#include "core/DataRoutines.h"
#include "core/Prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TfrmAddTotoInfo::TfrmAddTotoInfo(const QString& title, QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmAddTotoInfo"));
    setWindowTitle(title);
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("收件人分类："), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("comBoxType"));
    m_type->setEditable(true);
    // Caps a newly typed group at 50 characters.
    m_type->lineEdit()->setMaxLength(50);
    m_type->addItems(Groups());
    // Nothing is preselected, so pressing OK without choosing shows the warning instead of quietly
    // taking the first group.
    m_type->setCurrentIndex(-1);
    m_type->setMinimumWidth(200);
    row->addWidget(m_type, 1);
    col->addLayout(row);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmAddTotoInfo::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    col->addLayout(buttons);
}

QStringList TfrmAddTotoInfo::Groups() {
    QStringList groups;
    // Rows whose FType is empty or only whitespace are skipped, so the list never offers a blank
    // group.
    QSqlQuery q = OpenQuery(QStringLiteral("select distinct FType from toInfo order by FType"));
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty())
            groups << q.value(0).toString();
    return groups;
}

QString TfrmAddTotoInfo::group() const {
    return m_type->currentText();
}

void TfrmAddTotoInfo::btnOKClick() {
    // Only the check trims. group() returns the text as typed, so any surrounding spaces reach the
    // caller.
    if (group().trimmed().isEmpty()) {
        Prompter::current().warn(QStringLiteral("请选择或输入一个收件人分类！"),
                                 QStringLiteral("Morrowin软件"));
        return;
    }
    accept();
}
