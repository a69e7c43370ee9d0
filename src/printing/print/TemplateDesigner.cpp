/*
 * Keeps one designer callback in a function-local static; each registration replaces the previous
 * one.
 */
#include "printing/print/TemplateDesigner.h"

namespace {
TemplateDesignerFactory& slot() {
    static TemplateDesignerFactory factory;
    return factory;
}
} // namespace

void RegisterTemplateDesigner(TemplateDesignerFactory factory) {
    slot() = std::move(factory);
}

const TemplateDesignerFactory& RegisteredTemplateDesigner() {
    return slot();
}
