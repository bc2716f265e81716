// The virtual text screen: 80 columns by 25 rows of characters and a cursor,
// all 1-based, for tests that look at what the viewer shows.
#pragma once

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

extern char ScreenCells[ScreenRows + 1][ScreenColumns + 1];
extern int CursorColumn;
extern int CursorRow;
extern int BellCount;

// The virtual keyboard: a key is waiting once this many key tests have found none.
extern int KeyTestsBeforeKey;
// The pauses the viewer asked for, in all.
extern int MillisecondsWaited;
