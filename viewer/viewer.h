// The viewer's main sequence: argument check, counter set-up, then the eight
// counts shown every 100 ms until a key is waiting.
#pragma once

[[noreturn]] void ShowViewerUsage();
void CheckViewerArguments(int argc, char** argv);
// Clears the screen and writes the header row; the cursor ends at row 2.
void ShowHeader();
// One refresh of the eight channel lines.
void ShowCounters();
int ViewerMain(int argc, char** argv);
