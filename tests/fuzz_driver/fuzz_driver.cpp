// Stand-in for libFuzzer's main when the compiler has no libFuzzer: feeds every file of the
// folders given on the command line to LLVMFuzzerTestOneInput, then a fixed number of random
// mutations of them (byte flips, truncations, insertions, splices). Deterministic: seed 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    long runs = 10000;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::strtol(argv[i] + 7, nullptr, 10);
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

    std::mt19937 rng(1);
    std::vector<uint8_t> buf;
    for (long r = 0; r < runs; ++r) {
        buf = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            switch (rng() % 5) {
            case 0:  // flip a byte
                if (!buf.empty()) buf[rng() % buf.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 1:  // random byte
                if (!buf.empty()) buf[rng() % buf.size()] = static_cast<uint8_t>(rng());
                break;
            case 2:  // truncate
                if (!buf.empty()) buf.resize(rng() % buf.size());
                break;
            case 3:  // insert bytes
                buf.insert(buf.begin() + (buf.empty() ? 0 : rng() % buf.size()), 1 + rng() % 8,
                           static_cast<uint8_t>(rng()));
                break;
            case 4: {  // splice another seed's tail
                const auto& o = seeds[rng() % seeds.size()];
                if (!o.empty() && !buf.empty()) {
                    size_t at = rng() % buf.size(), from = rng() % o.size();
                    buf.resize(at);
                    buf.insert(buf.end(), o.begin() + static_cast<long>(from), o.end());
                }
                break;
            }
            }
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    std::printf("fuzz driver: %zu seeds, %ld mutated inputs, no crash\n", seeds.size(), runs);
    return 0;
}
