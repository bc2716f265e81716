/*
 * Starts programs with chosen descriptors and environment, and handles the settings and files that
 * tests need around them. RunProgram and StartProgram both go through Spawn; the first feeds and
 * drains pipes until the outputs end and then reaps the process, while the second returns at once
 * and leaves the process and any pipe to the caller. UnprivilegedPrefix uses RunProgram itself to
 * try out its prefix. Failures to start a program or to open a file are thrown as runtime_error.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

std::string ProgramPath(const std::string& name) { return std::string(RT72_BIN_DIR) + "/" + name; }

namespace {

// Starts args[0] with the given descriptors as its standard input, output and error.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int input, int output,
            int errors)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "RT72SIM_", 8) != 0)
            environment.emplace_back(*e);
    // Added after the filter, so RT72SIM_ settings passed in env do reach the program.
    environment.insert(environment.end(), env.begin(), env.end());

    // These arrays point into the strings of args and environment, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies at 0, 1 and 2 lose the close-on-exec flag, so they stay open in the new program
    // while flagged originals close.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets that and not errno.
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + args[0] + ": " + std::strerror(spawned));
    return pid;
}

void Pipe(int ends[2])
{
    // Without O_CLOEXEC the child would inherit the write end of its own input pipe and wait
    // forever for end of input.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
}

} // namespace

std::optional<std::vector<std::string>> UnprivilegedPrefix()
{
    // An empty prefix means the command can run as it is; nullopt means no way was found.
    if (geteuid() != 0)
        return std::vector<std::string>{};
    const std::vector<std::string> prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             "--no-new-privs"};
    if (!std::filesystem::exists(prefix[0]))
        return std::nullopt;
    std::vector<std::string> check = prefix;
    // Having setpriv is not enough, as the change of user may be refused, so a trial run must
    // print the new user id.
    check.insert(check.end(), {"/usr/bin/id", "-u"});
    if (RunProgram(check).Output != "65534\n")
        return std::nullopt;
    return prefix;
}

void ClearCardSettings()
{
    // The names are collected first because unsetenv changes the environ array that the loop walks
    // through.
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "RT72SIM_", 8) == 0)
            names.emplace_back(*e, static_cast<std::size_t>(std::strchr(*e, '=') - *e));
    for (const std::string& name : names)
        unsetenv(name.c_str());
}

StartedProgram StartProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int output)
{
    int out[2] = {-1, output};
    if (output < 0)
        Pipe(out);
    int none = open("/dev/null", O_RDWR | O_CLOEXEC);
    StartedProgram started;
    started.Pid = Spawn(args, env, none, out[1], none);
    close(none);
    // Only a write end made here is closed, so that the reader sees end of file once the program
    // is done; a descriptor passed in stays the caller's.
    if (output < 0)
        close(out[1]);
    started.Output = out[0];
    return started;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& input)
{
    int in[2], out[2], err[2];
    Pipe(in);
    Pipe(out);
    Pipe(err);
    pid_t pid = Spawn(args, env, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);

    // Feed the input and drain both outputs together, so no pipe fills up.
    ProgramRun run;
    std::size_t fed = 0;
    // With nothing to feed, closing the write end at once gives the program an immediate end of
    // input.
    if (input.empty())
        close(in[1]);
    bool inputOpen = !input.empty();
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // poll skips an entry whose descriptor is -1, which turns off the input entry once feeding
        // is over.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        char buffer[65536];
        // Any event leads to a read, including a hang-up without data: read then returns 0 and
        // marks the stream as ended.
        if (fds[0].revents) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                run.Output.append(buffer, static_cast<std::size_t>(n));
            else
                outOpen = false;
        }
        if (fds[1].revents) {
            ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n > 0)
                run.Errors.append(buffer, static_cast<std::size_t>(n));
            else
                errOpen = false;
        }
        if (inputOpen && fds[2].revents) {
            // A write may take only part of the input; fed remembers where the next one starts.
            ssize_t n = write(in[1], input.data() + fed, input.size() - fed);
            if (n > 0)
                fed += static_cast<std::size_t>(n);
            if (n <= 0 || fed == input.size()) {
                close(in[1]);
                inputOpen = false;
            }
        }
        if (!outOpen)
            fds[0].fd = -1;
    }
    // The program may close its outputs before taking all its input; closing the pipe keeps it
    // from waiting for more while waitpid waits for it.
    if (inputOpen)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Just one of the two is set: exit 2 gives ExitStatus 2 and Signal 0, a kill by SIGTERM gives
    // ExitStatus -1 and Signal 15.
    if (WIFEXITED(status))
        run.ExitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.Signal = WTERMSIG(status);
    return run;
}

std::string ScratchFolder()
{
    static std::atomic<int> counter;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "scratch";
    // Names of parameterized tests contain slashes, which would otherwise turn into nested
    // folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto folder = std::filesystem::path(RT72_SCRATCH_DIR) /
                  (name + "." + std::to_string(getpid()) + "." + std::to_string(counter++));
    // Process ids get reused, so a folder of this name may be left from an earlier run.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    // For an empty file this sets failbit on content, but str() still returns the empty string.
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
