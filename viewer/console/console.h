// The text console the viewer writes to: text at the cursor (CR to column 1,
// LF one row down, scrolling at the bottom, BEL the bell), a cleared screen,
// a cursor moved to a 1-based column and row, a key test that leaves the key
// waiting, and a pause. The backend is chosen at link time: rt72_terminal on a
// Linux terminal, rt72_virtual_screen for tests that read the screen's cells.
#pragma once

#include <string_view>

// Before any other console operation.
void OpenConsole();

void WriteConsoleText(std::string_view text);
// The cursor goes to column 1, row 1.
void ClearScreen();
void MoveCursor(int column, int row);
bool KeyWaiting();
void WaitMilliseconds(int milliseconds);
