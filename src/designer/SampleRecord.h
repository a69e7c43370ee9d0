#pragma once

#include "printing/print/PrintItemText.h"
#include "printing/render/TfrmVchFmt.h"

#include <QList>
#include <QString>
#include <functional>

// The values the canvas shows in place of field names when sample data is
// on, so that a shop keeper can judge whether a real address fits its box:
// the last stored waybill, or made-up values when there is none yet.
class SampleRecord {
public:
    using Items = QList<PrintItemText::Item>;
    // The last stored waybill as print items; the program registers it (the
    // waybills live above the designer). Empty when none is stored.
    using Source = std::function<Items()>;
    static void setSource(Source source);

    // Reads the last stored waybill through the registered source.
    explicit SampleRecord(const QString& userOrg = QString());

    // True when the values are made up: no waybill is stored yet.
    bool builtIn() const { return m_builtIn; }
    // The text a formula prints with these values, in `displayFormat`.
    QString text(const QString& formula, const QString& displayFormat) const;
    // A made-up value for a data item, judged by the words of its name;
    // empty for a name it cannot guess.
    static QString builtInValue(const QString& name);

private:
    Items m_items;
    bool m_builtIn = true;
    TfrmVchFmt m_form;
};
