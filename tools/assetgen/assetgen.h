// The asset generator's step registry. Each generation step is one source file that registers
// itself with a static GenStepRegistrar:
//
//   static gumo::assetgen::GenStepRegistrar reg("system_text", 100, [](gumo::assetgen::GenContext& c) {
//       ... c.WriteFile("vosk/text/system/system_textJapanese.mtx", bytes) ...
//       return true;
//   });
//
// Steps run in (order, name) order; a step that returns false fails the whole run.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gumo::assetgen {

class GenContext {
public:
    GenContext(std::filesystem::path out_root, std::filesystem::path source_root)
        : out_(std::move(out_root)), src_(std::move(source_root)) {}

    // Asset root being written (…/gameAsset/steam/gameAsset) and the sources folder (assets/).
    const std::filesystem::path& out_root() const { return out_; }
    const std::filesystem::path& source_root() const { return src_; }

    // Writes a file under the asset root (folders created; rewritten only when the bytes differ,
    // so unchanged assets keep their time stamps). Relative path with '/' separators.
    bool WriteFile(const std::string& rel_path, const std::vector<uint8_t>& bytes);
    // Reads a source file under assets/ as text or bytes; false (and an error line) when missing.
    bool ReadSource(const std::string& rel_path, std::string* text);
    bool ReadSourceBytes(const std::string& rel_path, std::vector<uint8_t>* bytes);

    // Prints "assetgen: <step>: <message>" on standard error.
    void Error(const std::string& message) const;
    void set_step(const std::string& name) { step_ = name; }
    size_t files_written() const { return written_; }

private:
    std::filesystem::path out_, src_;
    std::string step_;
    size_t written_ = 0;
};

using GenStepFn = std::function<bool(GenContext&)>;

struct GenStep {
    std::string name;
    int order;
    GenStepFn run;
};

// All registered steps (in registration order; main sorts them).
std::vector<GenStep>& GenSteps();

struct GenStepRegistrar {
    GenStepRegistrar(const char* name, int order, GenStepFn fn) {
        GenSteps().push_back({name, order, std::move(fn)});
    }
};

}  // namespace gumo::assetgen
