#include "core/Prompter.h"

#include "core/HeadlessPrompter.h"

namespace {
std::shared_ptr<Prompter>& slot() {
    // Until a window program installs its dialogs, nobody can answer: the
    // command line and the libraries below the windows get told so.
    static std::shared_ptr<Prompter> p = std::make_shared<HeadlessPrompter>();
    return p;
}
} // namespace

Prompter& Prompter::current() {
    return *slot();
}

std::shared_ptr<Prompter> Prompter::install(std::shared_ptr<Prompter> prompter) {
    auto old = slot();
    slot() = prompter ? std::move(prompter) : std::make_shared<HeadlessPrompter>();
    return old;
}
