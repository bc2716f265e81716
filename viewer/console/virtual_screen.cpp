/*
 * Keeps the console in memory: text lands in ScreenCells at the cursor, while bells, pauses and
 * key tests only change counters. OpenConsole leaves KeyTestsBeforeKey alone, so a value set
 * beforehand still holds during the run.
 */
#include "virtual_screen.h"

#include <cstring>

#include "console.h"

char ScreenCells[ScreenRows + 1][ScreenColumns + 1];
int CursorColumn = 1;
int CursorRow = 1;
int BellCount;
int KeyTestsBeforeKey;
int MillisecondsWaited;

namespace {

void LineFeed()
{
    if (CursorRow < ScreenRows) {
        ++CursorRow;
        return;
    }
    // Rows 2 to 25 move up to 1 to 24; the ranges overlap, hence memmove.
    std::memmove(&ScreenCells[1], &ScreenCells[2], sizeof ScreenCells[0] * (ScreenRows - 1));
    std::memset(&ScreenCells[ScreenRows], ' ', sizeof ScreenCells[0]);
}

} // namespace

// A fresh screen for every run.
void OpenConsole()
{
    ClearScreen();
    BellCount = 0;
    MillisecondsWaited = 0;
}

void WriteConsoleText(std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '\r': CursorColumn = 1; break;
        case '\n': LineFeed(); break;
        case '\a': ++BellCount; break;
        default:
            ScreenCells[CursorRow][CursorColumn] = c;
            // Past the last column the text goes on at the start of the next row.
            if (++CursorColumn > ScreenColumns) {
                // The wrap comes at once: after 80 characters, CR LF leaves an empty row.
                CursorColumn = 1;
                LineFeed();
            }
        }
    }
}

void ClearScreen()
{
    std::memset(ScreenCells, ' ', sizeof ScreenCells);
    CursorColumn = 1;
    CursorRow = 1;
}

void MoveCursor(int column, int row)
{
    CursorColumn = column;
    CursorRow = row;
}

// Starting from 2, two tests find no key and the third does.
bool KeyWaiting() { return KeyTestsBeforeKey-- <= 0; }

void WaitMilliseconds(int milliseconds) { MillisecondsWaited += milliseconds; }
