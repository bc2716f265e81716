// The console on a Linux terminal. While the viewer runs, the keyboard side is
// in non-canonical mode without echo, so that a key neither shows nor waits
// for a line end; it is restored on every way out, and typed input is kept.
// The escape sequences come from the terminal's terminfo entry, plain ANSI
// when the entry lacks them.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

// ncurses documents its terminfo calls with both headers, curses.h first.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "console.h"
#include "output.h"

namespace {

bool TerminalChanged;
termios SavedTerminal;
const char* ClearSequence;
const char* CursorAddress;
// Ctrl-C stands for the PC's Ctrl-Break: it is acted on at the next output.
volatile std::sig_atomic_t BreakPending;

void RestoreTerminal()
{
    // TCSANOW: a key typed while the viewer ran stays for the shell.
    if (TerminalChanged)
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
}

void NoteBreak(int) { BreakPending = 1; }

// Killed some other way: the terminal is put back before the signal's own end.
void RestoreAndDie(int deadly)
{
    RestoreTerminal();
    std::signal(deadly, SIG_DFL);
    std::raise(deadly);
}

void CheckBreak()
{
    if (!BreakPending)
        return;
    WriteText("^C\r\n");
    std::exit(255);
}

const char* TerminalString(const char* name)
{
    char* text = tigetstr(name);
    return (text == nullptr || text == reinterpret_cast<char*>(-1)) ? nullptr : text;
}

// tputs handles the entry's padding; what it puts out is written in one go.
std::string Sequence;
int AddToSequence(int c)
{
    Sequence += static_cast<char>(c);
    return c;
}

void WriteSequence(const char* text)
{
    Sequence.clear();
    tputs(text, 1, AddToSequence);
    WriteConsoleText(Sequence);
}

} // namespace

void OpenConsole()
{
    struct sigaction onBreak = {};
    onBreak.sa_handler = NoteBreak;
    sigaction(SIGINT, &onBreak, nullptr);
    if (tcgetattr(STDIN_FILENO, &SavedTerminal) == 0) {
        termios running = SavedTerminal;
        // Without ECHO the terminal does not echo ^C either: the viewer writes it.
        running.c_lflag &= ~(ICANON | ECHO);
        running.c_cc[VMIN] = 1;
        running.c_cc[VTIME] = 0;
        TerminalChanged = true;
        std::atexit(RestoreTerminal);
        // A signal the viewer was started to ignore (nohup) stays ignored.
        for (int deadly : {SIGHUP, SIGQUIT, SIGTERM})
            if (std::signal(deadly, RestoreAndDie) == SIG_IGN)
                std::signal(deadly, SIG_IGN);
        tcsetattr(STDIN_FILENO, TCSANOW, &running);
    }
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
        ClearSequence = TerminalString("clear");
        CursorAddress = TerminalString("cup");
    }
}

void WriteConsoleText(std::string_view text)
{
    CheckBreak();
    WriteText(text);
}

void ClearScreen()
{
    if (ClearSequence)
        WriteSequence(ClearSequence);
    else
        WriteConsoleText("\x1b[H\x1b[2J");
}

void MoveCursor(int column, int row)
{
    if (CursorAddress)
        WriteSequence(tiparm(CursorAddress, row - 1, column - 1));
    else
        WriteConsoleText("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

// Looks without reading. When standard input is no terminal, a key is waiting
// as soon as it is readable, end of input included.
bool KeyWaiting()
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

void WaitMilliseconds(int milliseconds)
{
    timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A Ctrl-C cuts the pause short; the next output then ends the program.
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !BreakPending) {
    }
}
