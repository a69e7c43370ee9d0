#pragma once

// Tells the main window how to open the windows of the other parts of the
// program. Each part's window is wired here when it exists.
void WireWindows();
