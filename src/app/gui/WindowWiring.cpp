#include "app/gui/WindowWiring.h"

#include "shell/main/TfrmMain.h"

void WireWindows() {}
