// gumo-mydata-replay-save FOLDER [COUNT]: puts replays of matches played by the match simulator
// into the save file FOLDER/data.bin (made when missing), for end-to-end runs of the viewing menu.
// Each replay is one round of a CPU match (two, three or four players, classic or fever) recorded
// by the real recorder; the recorded minutes differ so that the list order shows; every third one
// is stored as received from another player. Prints one line per replay: slot, players, rule,
// origin and recorded minute.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/replay/replay_format.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "tools/matchsim/matchsim.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gumo-mydata-replay-save FOLDER [COUNT]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 6;
    using namespace gumo::save;
    SetSaveFolder(argv[1]);
    ResetSaveAccounts();
    CreateExtSaveDataUtility();
    Gumo::Replay::InstallReplaySaveHooks();
    SelectPrimaryUserSaveAccount(77);
    if (!LoadSaveFile()) {
        InitSaveData(kSaveFileSize);
        if (!CreateSaveFile(nullptr, nullptr, nullptr, nullptr) || !LoadSaveFile()) {
            std::fprintf(stderr, "the save file cannot be made in %s\n", argv[1]);
            return 1;
        }
    }
    ExtSaveDataUtility* u = ExtSaveDataUtility::GetInstance();
    u->RefreshWorkingCopy();
    for (int i = 0; i < count; ++i) {
        Gumo::MatchSim::Options o;
        o.players = 2 + i % 3;
        o.rule = static_cast<uint32_t>(i % 2);
        o.seed = static_cast<uint32_t>(3 + i);
        o.maxRounds = 1;
        o.cpuLevels.assign(static_cast<size_t>(o.players), 9);
        for (int p = 0; p < o.players; ++p) o.characters.push_back((i * 5 + p * 7) % 24);
        std::vector<uint8_t> image;
        o.replayOut = &image;
        const Gumo::MatchSim::Result r = Gumo::MatchSim::Run(o);
        if (image.size() < Gumo::Replay::kImageSize || !r.error.empty()) {
            std::fprintf(stderr, "match %d gave no replay: %s\n", i, r.error.c_str());
            return 1;
        }
        const bool received = i % 3 == 2;
        image[16] = received ? 1 : 0;
        image[37] = static_cast<uint8_t>(i);  // recorded minute
        if (received) {
            image[352] = image[32];
            image[353] = image[33];
            image[354] = image[34];
            image[355] = image[35];
            image[356] = image[36];
            image[357] = static_cast<uint8_t>(i);
            const char16_t poster[] = u"Rival Poster";
            for (size_t k = 0; k < sizeof poster / 2 - 1; ++k) Gumo::Replay::Put16(&image[316 + 2 * k], poster[k]);
        }
        if (!u->RequestSaveNewReplay(image.data())) return 1;
        for (int k = 0; k < 100 && u->IsBusy(); ++k) u->Update();
        if (u->result() != kReplayWritten) {
            std::fprintf(stderr, "replay %d was not written\n", i);
            return 1;
        }
        std::printf("slot %u players %d rule %u %s minute %d\n", u->target_slot(), o.players, o.rule,
                    received ? "received" : "own", i);
    }
    DestroyExtSaveDataUtility();
    return 0;
}
