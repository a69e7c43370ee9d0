#pragma once

#include <exception>

// Shows an error that no window handled: AppError and other exceptions in
// the box captioned "Morrowin软件" with the warning icon; Abort (a declined
// question) silently. The program goes on afterwards.
void ShowAppException(std::exception_ptr error);
