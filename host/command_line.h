// The command line's two options: "/name <word>" and "/addr <word>".
//
// The object registers itself as the process-wide instance while it lives. Words are cut at
// blanks and tabs; every word equal to an option takes the next word as that option's value (a
// repeated option replaces it); an option that is the last word keeps no new value. Other words
// are ignored.
#pragma once
#include <optional>
#include <string>

namespace gumo::host {

class CommnadLine {
public:
    CommnadLine();
    ~CommnadLine();
    CommnadLine(const CommnadLine&) = delete;
    CommnadLine& operator=(const CommnadLine&) = delete;

    void Parse(const std::string& commandLine);

    const std::optional<std::string>& Name() const { return name_; }
    const std::optional<std::string>& Addr() const { return addr_; }

    // The live instance, or nullptr.
    static CommnadLine* Instance();

private:
    std::optional<std::string> name_;
    std::optional<std::string> addr_;
};

}  // namespace gumo::host
