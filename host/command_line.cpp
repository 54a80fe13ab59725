/*
 * Splits a command line into words, picks out two option values and publishes the object that
 * holds them through a process-wide pointer set by the constructor.
 */
#include "host/command_line.h"

#include <vector>

namespace gumo::host {
namespace {
CommnadLine* g_instance = nullptr;
}  // namespace

CommnadLine::CommnadLine() { g_instance = this; }

CommnadLine::~CommnadLine() {
    // An object replaced by a newer one leaves the pointer alone.
    if (g_instance == this) g_instance = nullptr;
}

CommnadLine* CommnadLine::Instance() { return g_instance; }

void CommnadLine::Parse(const std::string& commandLine) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < commandLine.size()) {
        size_t start = commandLine.find_first_not_of(" \t", i);
        if (start == std::string::npos) break;
        size_t end = commandLine.find_first_of(" \t", start);
        if (end == std::string::npos) end = commandLine.size();
        words.push_back(commandLine.substr(start, end - start));
        i = end;
    }
    for (size_t w = 0; w + 1 < words.size(); ++w) {
        // An option word can itself be a value: "/name /addr x" gives name "/addr" and addr "x".
        if (words[w] == "/name") name_ = words[w + 1];
        if (words[w] == "/addr") addr_ = words[w + 1];
    }
}

}  // namespace gumo::host
