#pragma once

class TfrmMain;

// Hooks for the end-to-end tests and the start-up benchmark, inert unless
// their environment variables are set:
//   TVM_TEST_PROMPT_LOG=<file>  every message box is appended to <file> as
//       "caption|text" (carriage returns as "\r") instead of being shown;
//       questions answer No.
//   TVM_TEST_SHOWN_FILE=<file>  once the main window is shown, the instance
//       appends "<pid> <milliseconds since the epoch>" to <file>.
//   TVM_TEST_QUIT_AFTER_MS=<n>  and leaves <n> ms after that;
//   TVM_TEST_RESTARTS=<n>       asking for a restart instead of leaving while
//       <file> has fewer than <n> lines.
void InstallTestPrompter();
void ArmTestHook(TfrmMain& mainWindow);
