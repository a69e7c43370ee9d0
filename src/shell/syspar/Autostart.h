#pragma once

#include <QString>

// Starting the program with the user's session. On Linux this is an XDG
// autostart entry, $XDG_CONFIG_HOME/autostart/Tovenmark.desktop (default
// ~/.config); on Windows the "Tovenmark" value of the current user's Run key.

// Where the entry lives (the Run key's name on Windows).
QString AutostartLocation();
// The program the entry starts, empty when there is none.
QString ReadAutostart();
// Creates or replaces the entry so that it starts `program`. Throws AppError
// when it cannot be written.
void WriteAutostart(const QString& program);
// Removes the entry; nothing happens when there is none.
void RemoveAutostart();

// The Exec value of a desktop entry that starts `program`, quoted and
// escaped as desktop entries require, and back.
QString DesktopExecFor(const QString& program);
QString ProgramFromDesktopExec(const QString& exec);
