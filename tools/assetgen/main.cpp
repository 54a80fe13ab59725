// gumo-assetgen OUTPUT_ASSET_ROOT SOURCE_DIR [STEP...]
// Builds the asset folder from the text sources: runs every registered generation step (or only
// the named ones). Exit code 0 on success, 1 when any step failed, 2 on bad arguments.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/assetgen/assetgen.h"

namespace gumo::assetgen {

// Steps gather in one list that main copies, sorts and runs in turn, handing each the same
// GenContext to read sources, write outputs and report errors. The list is a local static, built
// on the first call, so it can already be used while other globals are being initialised.
std::vector<GenStep>& GenSteps() {
    static std::vector<GenStep> steps;
    return steps;
}

// Output whose bytes already match is left untouched, which keeps its timestamp and leaves it out
// of the written count.
bool GenContext::WriteFile(const std::string& rel_path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path full = out_ / rel_path;
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    {
        // Opened at the end so that tellg gives the size; the block closes the file before the
        // rename below replaces it.
        std::ifstream in(full, std::ios::binary | std::ios::ate);
        if (in && static_cast<uint64_t>(in.tellg()) == bytes.size()) {
            std::vector<uint8_t> old(bytes.size());
            in.seekg(0);
            in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size()));
            if (in && old == bytes) return true;
        }
    }
    // The new bytes go to a sibling file first, so a failed write leaves the old output in place.
    const std::filesystem::path tmp = full.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            Error("cannot write " + full.string());
            return false;
        }
    }
    std::filesystem::rename(tmp, full, ec);
    if (ec) {
        Error("cannot write " + full.string() + ": " + ec.message());
        return false;
    }
    ++written_;
    return true;
}

// On failure the error is already reported and *bytes keeps its old content.
bool GenContext::ReadSourceBytes(const std::string& rel_path, std::vector<uint8_t>* bytes) {
    std::ifstream in(src_ / rel_path, std::ios::binary);
    if (!in) {
        Error("missing source " + (src_ / rel_path).string());
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool GenContext::ReadSource(const std::string& rel_path, std::string* text) {
    std::vector<uint8_t> b;
    if (!ReadSourceBytes(rel_path, &b)) return false;
    text->assign(b.begin(), b.end());
    return true;
}

void GenContext::Error(const std::string& message) const {
    std::fprintf(stderr, "assetgen: %s: %s\n", step_.c_str(), message.c_str());
}

}  // namespace gumo::assetgen

int main(int argc, char** argv) {
    using namespace gumo::assetgen;
    if (argc < 3) {
        std::fprintf(stderr, "usage: gumo-assetgen OUTPUT_ASSET_ROOT SOURCE_DIR [STEP...]\n");
        return 2;
    }
    // With argc 3 the range is empty, which the loop takes as "run every step".
    std::set<std::string> only(argv + 3, argv + argc);
    auto steps = GenSteps();
    // Lower orders run first, so "ui_projects" (300) precedes "tournament_announce" (341); names
    // break ties, whatever the registration order.
    std::sort(steps.begin(), steps.end(), [](const GenStep& a, const GenStep& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    GenContext ctx(argv[1], argv[2]);
    int failed = 0;
    for (const auto& s : steps) {
        if (!only.empty() && !only.count(s.name)) continue;
        // Must precede run, since Error prefixes messages with this name.
        ctx.set_step(s.name);
        // A failed step is counted, and the later ones still run.
        if (!s.run(ctx)) {
            ctx.Error("step failed");
            ++failed;
        }
    }
    std::printf("assetgen: %zu steps, %zu files written, %d failed\n", steps.size(), ctx.files_written(), failed);
    return failed ? 1 : 0;
}
