#pragma once

#include "widgets/TfrmBase.h"

#include <QList>
#include <functional>

class QListWidget;
class QPushButton;
struct TemplateEntry;

// "打印格式管理": the list of print templates, where the user adds, renames,
// copies and deletes them, picks the default one and moves one to or from
// another installation as an exchange file. Errors of a step are shown and
// leave the window open with the database as it was.
class TfrmPrintFormtAdmin : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPrintFormtAdmin(QWidget* parent = nullptr);
    ~TfrmPrintFormtAdmin() override;

    // Shows the window modally; true when any template changed, so that
    // the caller re-reads its template list.
    static bool Execute(QWidget* parent);

    bool changed() const { return m_changed; }

    // New (0), rename (1) and copy (2) share one dialog and one set of rules.
    void btnNewClick(int tag);
    void btnDelClick();
    void btnDefaultClick();
    void btnExpClick();
    void btmImpClick();

    QListWidget* ListBox = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnReName = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnExp = nullptr;
    QPushButton* btmImp = nullptr;
    QPushButton* BitBtn1 = nullptr;

private:
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint);
    // Re-reads the list and selects `name` when it is there.
    void readList(const QString& name = {});
    void refreshButtons();
    const TemplateEntry* selected() const;
    bool nameInList(const QString& name) const;
    void guarded(const std::function<void()>& handler);

    QList<TemplateEntry> m_entries;
    bool m_changed = false;
};
