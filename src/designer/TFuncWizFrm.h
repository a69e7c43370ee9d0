#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class TZtBtnEdit;

// "函数向导": builds one function call of the formula language from a list
// of functions and up to three argument edits.
class TFuncWizFrm : public QDialog {
public:
    // `mainItems` and `detailItems` feed the data item picker of the edits.
    TFuncWizFrm(const QString& mainItems, const QString& detailItems, QWidget* parent = nullptr);

    // The call built from the chosen function and the edits, e.g. "Max(a,b)".
    QString result() const;
    // Runs the wizard; the call on OK, empty text when closed.
    static QString run(QWidget* parent, const QString& mainItems, const QString& detailItems);
    // Gives `edit` the wizard's button: a call built there replaces its text.
    static void attachTo(TZtBtnEdit* edit, QWidget* parent, const QString& mainItems,
                         const QString& detailItems);

    void accept() override;

    QListWidget* functions() const { return m_list; }
    TZtBtnEdit* expression() const { return m_edits[0]; }
    TZtBtnEdit* value1() const { return m_edits[1]; }
    TZtBtnEdit* value2() const { return m_edits[2]; }

private:
    void showFunction(int row);

    QListWidget* m_list;
    QLabel* m_help;
    TZtBtnEdit* m_edits[3];
    QLabel* m_captions[3];
    QString m_mainItems, m_detailItems;
};
