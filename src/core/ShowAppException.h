#pragma once

#include <exception>
#include <functional>

// Shows an error that no window handled: AppError and other exceptions in
// the box captioned "Morrowin软件" with the warning icon; Abort (a declined
// question) silently. The program goes on afterwards.
void ShowAppException(std::exception_ptr error);

// Runs an event handler of a window the way every handler runs: a failure
// is shown as above, a declined question ends it silently.
void RunGuarded(const std::function<void()>& handler);
