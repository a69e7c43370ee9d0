#pragma once

#include "printing/formula/Formula.h"
#include "printing/render/PrintMode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DataSet;
class Template;

// The state of one print job: the loaded template, the data set being
// printed, the caller's extra print variables, page numbers and the page and
// running sums. It has no widgets; the renderer draws from it and the
// formula evaluator asks it for the values of names (ResolveName).
class TfrmVchFmt {
public:
    TfrmVchFmt();
    ~TfrmVchFmt();

    PrintMode FMode = PrintMode::Preview;
    QString FFmtCode;         // upper case
    QString FFmtName;         // the template's name in the template list
    QString FUserOrg;         // "软件使用单位"
    QStringList FItemValues;  // "name@value" as PrintItemText writes them
    QString FPrintItems;      // names of FItemValues joined by ";"
    QString FDetailItems;     // display labels of visible fields joined by ";"
    bool FPrePrinted = false; // print data only (pre-printed form)
    double FMgnLeft = 0, FMgnTop = 0, FMgnRight = 0, FMgnBottom = 0; // millimetres
    int FPagePerLeaf = 1;                                            // copies per sheet

    int pageNumber = 1;      // "页号"
    int pageCount = 1;       // "页数"
    int classPageNumber = 1; // "分类页号"
    int classPageCount = 1;  // "分类页数"
    SumList sumList;

    // The data set being printed; may be null. Not owned.
    DataSet* dataSet = nullptr;

    // The template; setTemplate also takes its code, margins, copies per
    // sheet and data-only flag from the page record.
    void setTemplate(std::shared_ptr<const Template> tmpl);
    const Template* tmpl() const { return m_template.get(); }

    // "Morrowin软件打印系统[name]"; the code for a template without a name.
    QString caption() const;

    // Takes the variables of "|name@value|name@value" (PrintItemText) into
    // FItemValues and their names into FPrintItems.
    void setItemValues(const QString& itemValues);
    // FDetailItems from the visible fields of dataSet.
    void setDetailItemsFromDataSet();

    // The value of a data item for the formula evaluator: print variables,
    // then fields of the data set, then FItemValues, else the name itself.
    QString ResolveName(const QString& name, const QString& displayFormat) const;
    FormulaResolver resolver() const;

    // Evaluates a formula of an element against this state ("#语法" on a
    // syntax error; other failures are thrown).
    QString evaluate(const QString& formula, const QString& displayFormat) const;

    // Clock of "打印日期"; replaceable so a test can fix the time.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

private:
    std::shared_ptr<const Template> m_template;
};
