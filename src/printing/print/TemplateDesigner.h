#pragma once

#include <functional>

class TfrmVchFmt;

// Design mode of the print entry opens the template designer, which lives
// above the printing library; the program registers it at start-up.
// The function gets the print form with the template loaded and shows the
// designer modally.
using TemplateDesignerFactory = std::function<void(TfrmVchFmt& form)>;

void RegisterTemplateDesigner(TemplateDesignerFactory factory);
// The registered designer; empty until one is registered.
const TemplateDesignerFactory& RegisteredTemplateDesigner();
