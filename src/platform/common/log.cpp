/*
 * Formats each message, shows it to the watcher, then hands it to the sink or, without one, prints
 * it to standard error. One mutex guards both callbacks and the output.
 */
#include "src/platform/common/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace gumo::log {
namespace {
std::mutex g_mutex;
std::function<void(Level, const std::string&)> g_sink;
std::function<void(const std::string&)> g_watcher;

void Write(Level level, const char* fmt, va_list args) {
    // Longer messages are cut to 1023 characters.
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    // Held during the callbacks too, so a sink that logs would block on itself, just like the
    // watcher.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_watcher) g_watcher(buf);
    if (g_sink) {
        g_sink(level, buf);
        return;
    }
    // Indexed by Level, so the order must follow the enum.
    static const char* const tags[] = {"info", "warn", "error"};
    std::fprintf(stderr, "[%s] %s\n", tags[static_cast<int>(level)], buf);
}
}  // namespace

#define GUMO_LOG_FN(name, level)       \
    void name(const char* fmt, ...) {  \
        va_list args;                  \
        va_start(args, fmt);           \
        Write(level, fmt, args);       \
        va_end(args);                  \
    }
GUMO_LOG_FN(Info, Level::Info)
GUMO_LOG_FN(Warn, Level::Warn)
GUMO_LOG_FN(Error, Level::Error)
#undef GUMO_LOG_FN

void SetSink(std::function<void(Level, const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void SetWatcher(std::function<void(const std::string&)> watcher) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_watcher = std::move(watcher);
}

}  // namespace gumo::log
