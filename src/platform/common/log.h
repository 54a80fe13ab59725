// Diagnostic log of the program: one line per call on standard error, with a level tag.
// Tests can install a sink to capture lines. Thread-safe.
#pragma once
#include <functional>
#include <string>

namespace gumo::log {

enum class Level { Info, Warn, Error };

// printf-style; appends a newline.
void Info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces the output (standard error) with a sink; an empty function restores it. The game
// writes to standard error: a test seam.
void SetSink(std::function<void(Level, const std::string&)> sink);

// One watcher sees every line as well (without its level tag), wherever the line goes; an empty
// function removes it. It is called with the log's lock held: it must not log.
void SetWatcher(std::function<void(const std::string&)> watcher);

}  // namespace gumo::log
