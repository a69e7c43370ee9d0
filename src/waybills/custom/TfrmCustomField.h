#pragma once

#include "widgets/TfrmBase.h"
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// "自定义项目": defines one user-defined column of expressList or
// expressDetail. The column itself (and the option table of a pick-list
// column) appears only when the schema step runs at the next start, so
// closing after a store offers the restart.
class TfrmCustomField : public TfrmBase {
    Q_OBJECT
public:
    // A field an expression may use: shown and typed by its caption, stored
    // by its column name.
    struct UsableField {
        QString caption;
        QString fieldName;
    };

    // `field` blank defines a new item; otherwise the item is redefined.
    TfrmCustomField(const QString& table, const QString& field, const QString& title,
                    const QList<UsableField>& usable, QWidget* parent = nullptr);

    // Opens the dialog (modally or not) and returns it; a modal one has
    // already been closed and deleted when this returns nullptr.
    static TfrmCustomField* Open(QWidget* parent, const QString& table, const QString& field,
                                 bool modal, const QString& title,
                                 const QList<UsableField>& usable);

    // Whether anything was stored since the dialog opened.
    bool Changed() const { return m_changed; }

    // The expression as stored: captions in brackets replaced by column names.
    QString StoredExpression() const;

    void btnOkClick();
    void LBEFieldTypeChange();

protected:
    void done(int result) override;

private:
    void BuildLayout(const QString& title);
    QWidget* BuildItemBox();
    QWidget* BuildExpressionPanel();
    void ShowItem();
    void ResetForNewItem();
    bool CheckCaption(const QString& caption) const;
    QString ReplaceBracketed(const QString& text, bool toCaption) const;
    void AppendToExpression(const QString& text);

    QString m_table;
    QString m_field;
    QList<UsableField> m_usable;
    bool m_redefining = false;
    bool m_changed = false;
    bool m_restartOffered = false;

    QLabel* m_pnlTitle = nullptr;
    QLineEdit* m_edtTable = nullptr;
    QLineEdit* m_edtField = nullptr;
    QLineEdit* m_edtCaption = nullptr;
    QComboBox* m_lbeFieldType = nullptr;
    QComboBox* m_lbeDataType = nullptr;
    QWidget* m_pnlExpression = nullptr;
    QComboBox* m_comBoxEhMayUseField = nullptr;
    QLineEdit* m_edtExpression = nullptr;
};
