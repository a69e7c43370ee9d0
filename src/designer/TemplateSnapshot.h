#pragma once

#include "printing/template/Template.h"

#include <QUndoCommand>

class DesignController;

// One undo step: the template before and after a change. Templates are small
// plain data, so whole copies keep undo exact for every kind of change
// without a command per property.
class TemplateSnapshot : public QUndoCommand {
public:
    TemplateSnapshot(DesignController& owner, Template before, Template after, const QString& text);

    void undo() override;
    void redo() override;

private:
    DesignController& m_owner;
    Template m_before;
    Template m_after;
    bool m_applied = true; // the change is already in the template when pushed
};
