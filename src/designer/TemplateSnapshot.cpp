/*
 * Restores the controller's template from one of two stored copies: before on undo, after on redo.
 */
#include "designer/TemplateSnapshot.h"

#include "designer/DesignController.h"

TemplateSnapshot::TemplateSnapshot(DesignController& owner, Template before, Template after,
                                   const QString& text)
    : QUndoCommand(text), m_owner(owner), m_before(std::move(before)), m_after(std::move(after)) {}

void TemplateSnapshot::undo() {
    m_owner.restore(m_before);
}

void TemplateSnapshot::redo() {
    // Skips the redo that QUndoStack::push makes, as the change is already in place.
    if (m_applied) {
        m_applied = false;
        return;
    }
    m_owner.restore(m_after);
}
