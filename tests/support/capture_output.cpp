/*
 * Swaps the descriptor under stdout for a temporary file while body runs, then puts the old one
 * back and returns the file's content.
 */
#include "capture_output.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

std::string CaptureOutput(const std::function<void()>& body)
{
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (!file)
        throw std::runtime_error("tmpfile");
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    body();
    // Text still in stdio's buffer has to reach the file before descriptor 1 is switched back.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}
