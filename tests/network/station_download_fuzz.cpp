// Feeds the broadcast station's download check with spoiled replay files: a valid posted file
// (the exchange form of a recorded replay) with the input's edits applied, or the input itself
// when it is as long as a file. An accepted file must give a native image that the replay
// checks accept again, with a version and player count the game plays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/broadcast_station.h"
#include "src/game/replay/replay_format.h"
#include "tests/game/replay/synthetic_replay.h"

namespace {

const std::vector<uint8_t>& PostedFile() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> f = Gumo::Replay::Testing::MakeSyntheticReplay(3, 3, 120);
        f.resize(gumo::net::kReplayFileBytes, 0);
        Gumo::Replay::ConvertReplayByteOrder(f.data(), Gumo::Replay::kExchangeOrder);
        return f;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file;
    if (size >= gumo::net::kReplayFileBytes) {
        file.assign(data, data + size);
    } else {
        // Edits of 4 bytes each: a 24-bit offset into the file and the byte written there; a short
        // tail cuts the file to a length.
        file = PostedFile();
        size_t i = 0;
        for (; i + 4 <= size; i += 4) {
            const size_t at = (size_t{data[i]} | size_t{data[i + 1]} << 8 | size_t{data[i + 2]} << 16) % file.size();
            file[at] = data[i + 3];
        }
        if (size - i >= 2) file.resize((size_t{data[i]} | size_t{data[i + 1]} << 8) * 2);
    }
    std::vector<uint8_t> native;
    std::string why;
    if (gumo::net::CheckDownloadedReplay(file.data(), file.size(), &native, &why)) {
        if (native.size() != Gumo::Replay::kImageSize || !why.empty()) __builtin_trap();
        std::string again;
        if (!Gumo::Replay::CheckReplayImage(native.data(), native.size(), &again)) __builtin_trap();
        const uint8_t version = native[Gumo::Replay::Hdr::kVersion];
        if (version != Gumo::Replay::kVersion && version != Gumo::Replay::kOldVersion) __builtin_trap();
        if (native[Gumo::Replay::Hdr::kPlayerCount] < 1 || native[Gumo::Replay::Hdr::kPlayerCount] > 4) __builtin_trap();
    } else if (why.empty() || !native.empty()) {
        __builtin_trap();
    }
    return 0;
}
