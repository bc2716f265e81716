#pragma once

#include <functional>
#include <string>

// Runs body with standard output going to a scratch file and returns what it wrote.
std::string CaptureOutput(const std::function<void()>& body);
