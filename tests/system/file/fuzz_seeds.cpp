// Writes the seed inputs of the data layer's fuzz targets, with the same writers the asset
// generator uses: gumo-fuzz-seeds OUT_DIR [GENERATED_ASSET_ROOT]
// Creates OUT_DIR/{narc,mtx,save,config}/.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/system/text/mtx.h"
#include "src/system/config/config.h"
#include "src/system/core/crc.h"
#include "src/system/core/bytes.h"
#include "src/system/file/narc.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Creates the parent directory first, then replaces any file already at p. Returns false when the
// file cannot be opened or the write fails; a directory that cannot be made throws instead, since
// create_directories is called without an error code.
bool Write(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

// Builds a 44-byte table: a 12-byte header with the entry count at byte 8, two 12-byte entries
// (name CRC, data offset, data size), then 4 data bytes per entry. The NARC fuzz target looks up
// "alpha", so that name has to stay for the seed to reach a match.
Bytes ResourceTable() {
    const char* names[] = {"alpha", "beta"};
    Bytes t(12 + 24, 0);
    gumo::bytes::PutLe32(&t[8], 2);
    for (uint32_t i = 0; i < 2; ++i) {
        gumo::bytes::PutLe32(&t[12 + 12 * i], gumo::Crc32(names[i], std::strlen(names[i])));
        // The offset counts from the entry's own start, not the table's, and is taken before the
        // data is appended: entry 0 gets 36 - 12 = 24, entry 1 gets 40 - 24 = 16.
        gumo::bytes::PutLe32(&t[16 + 12 * i], static_cast<uint32_t>(t.size() - (12 + 12 * i)));
        gumo::bytes::PutLe32(&t[20 + 12 * i], 4);
        for (int k = 0; k < 4; ++k) t.push_back(static_cast<uint8_t>(i * 4 + k));
    }
    return t;
}

// Puts one flag byte in front of a 10800-byte save image holding three stamped blocks and a
// trailer. With region set, a replay region of equal length follows the image.
Bytes SaveSeed(uint8_t flags, bool region) {
    using namespace gumo::save;
    Bytes img(8752 + 2048, 0);
    for (uint32_t b = 0; b < 3; ++b) {
        const auto& info = kSaveBlockTable[b];
        gumo::bytes::PutLe32(&img[info.offset], info.tag);
        gumo::bytes::PutLe32(&img[info.offset + 4], 1u << 8);
        img[info.offset + 72] = static_cast<uint8_t>(b + 1);
        // Stamped after the block's other bytes are in place; a later change to the block would
        // leave the check stale.
        StampSaveBlockCheck(&img[info.offset], info.size);
    }
    gumo::bytes::PutLe32(&img[kTrailerOffset], kTrailerMagic);
    gumo::bytes::PutLe32(&img[kTrailerOffset + 4], 19);
    Bytes seed{flags};
    if (region) {
        Bytes reg(8 + 2 * kReplayHeaderSize, 0);
        // Marks the second of the two header slots; the first stays zero.
        std::memcpy(&reg[8 + kReplayHeaderSize], "GREC", 4);
        // The shorter buffer is zero-filled to the length of the longer, which puts the boundary
        // at the midpoint of the bytes after the flag.
        img.resize(reg.size() > img.size() ? reg.size() : img.size());
        // Equal halves: the block area, then the region start.
        reg.resize(img.size(), 0);
        seed.insert(seed.end(), img.begin(), img.end());
        seed.insert(seed.end(), reg.begin(), reg.end());
    } else {
        seed.insert(seed.end(), img.begin(), img.end());
    }
    return seed;
}

}  // namespace

// Exits with 2 on missing arguments and 1 if a write failed. A failed write only clears ok, so the
// remaining seeds are still attempted.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gumo-fuzz-seeds OUT_DIR [GENERATED_ASSET_ROOT]\n");
        return 2;
    }
    const fs::path out = argv[1];
    bool ok = true;
    // Archives.
    const std::vector<Bytes> members = {{1, 2, 3}, {}, ResourceTable(), Bytes(40, 0x5A)};
    ok &= Write(out / "narc/le.narc", gumo::file::narc::Write(members, false));
    ok &= Write(out / "narc/be.narc", gumo::file::narc::Write(members, true));
    ok &= Write(out / "narc/empty.narc", gumo::file::narc::Write({}, false));
    ok &= Write(out / "narc/one.narc", gumo::file::narc::Write({{'C', 'O', 'M', 'P', 1, 0x23, 1, 0}}, true));
    // Message tables.
    using gumo::message::kCodeColor;
    ok &= Write(out / "mtx/small.mtx", gumo::message::WriteMtx({{u"a", u"bb", u"ccc"}, {u"dddd"}}));
    // Places control codes between letters, two of them followed by a value (3 and 9), and leaves
    // the middle group empty.
    ok &= Write(out / "mtx/codes.mtx",
                gumo::message::WriteMtx({{std::u16string{u'A', kCodeColor, 3, u'B', gumo::message::kCodePause, 9,
                                                         gumo::message::kCodeLineBreak, u'C'}},
                                         {},
                                         {u"x"}}));
    if (argc > 2) {
        std::ifstream in(fs::path(argv[2]) / "vosk/text/system/system_textJapanese.mtx", std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing or empty asset file just skips this seed and does not count as a failure.
        if (!b.empty()) ok &= Write(out / "mtx/system_text.mtx", b);
    }
    // Save images.
    ok &= Write(out / "save/current.bin", SaveSeed(0, false));
    // Same image as current.bin; only the leading flag byte differs.
    ok &= Write(out / "save/old.bin", SaveSeed(1, false));
    ok &= Write(out / "save/region.bin", SaveSeed(2, true));
    // Settings.
    const std::string cfg = gumo::config::DefaultSettingsText();
    ok &= Write(out / "config/default.ini", Bytes(cfg.begin(), cfg.end()));
    // Three sibling elements with no common root, each giving just a few values.
    const std::string partial =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GraphicsConfig X=\"1\" Y=\"2\" Width=\"800\"/>\n"
        "<AudioConfig JPAudio=\"-1\" BGMVolume=\"0.25\"><DeviceID>dev</DeviceID></AudioConfig>\n"
        "<InputConfig Mode=\"9\"><Pause B0=\"57\"/><Devices D0=\"7\"/><Mouse Wheel=\"2\"/></InputConfig>\n";
    ok &= Write(out / "config/partial.ini", Bytes(partial.begin(), partial.end()));
    return ok ? 0 : 1;
}
