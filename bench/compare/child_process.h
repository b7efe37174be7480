// Runs a program with arguments (no shell) and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

struct ChildResult {
    bool started = false;
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ChildResult RunChild(const std::vector<std::string>& argv);
