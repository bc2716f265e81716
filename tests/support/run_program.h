// Running the built programs as processes, and the files around them.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ProgramRun {
    std::string Output;   // standard output, byte for byte
    std::string Errors;   // standard error
    int ExitStatus = -1;  // -1 when a signal ended it
    int Signal = 0;
};

// The path of a built program in the build's bin/ folder.
std::string ProgramPath(const std::string& name);

// Runs args[0] (a path) with the rest as arguments. The environment is this
// process's without any RT72SIM_ setting, plus `env` ("NAME=value" each).
// Standard input reads `input`.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                      const std::string& input = {});

// What to put before a command so that it runs without the right to the I/O
// ports: setpriv to the user nobody when this process is root, nothing when it
// is not. None when root cannot drop its rights here; the caller then skips.
// The real programs may run past their argument checks only this way.
std::optional<std::vector<std::string>> UnprivilegedPrefix();

// Removes every RT72SIM_ setting from this process's environment, for tests
// that power the simulated card up in-process with settings of their own.
void ClearCardSettings();

// A program left running, its standard input and error on /dev/null, its
// standard output on `output` when given, else on a pipe read from Output.
struct StartedProgram {
    int Pid = -1;
    int Output = -1;
};
StartedProgram StartProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                            int output = -1);

// A fresh, empty folder for one test, removed by nothing: it lives under the
// build's test scratch folder.
std::string ScratchFolder();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
