#pragma once

#include "widgets/TfrmBase.h"

class QComboBox;

// Asks for the group of the recipient book a recipient goes into: one of
// the groups in use or a new one typed in.
class TfrmAddTotoInfo : public TfrmBase {
    Q_OBJECT
public:
    TfrmAddTotoInfo(const QString& title, QWidget* parent = nullptr);
    QString group() const;
    QComboBox* comBoxType() const { return m_type; }

    // The groups in use, in order.
    static QStringList Groups();

private:
    void btnOKClick();
    QComboBox* m_type = nullptr;
};
