// A person plays a match of a local tournament in the game's own window on a virtual X display
// (run under xvfb-run), with real key presses sent through the X server (xdotool). The set-up
// screens need two input devices for a tournament, so the road starts where they end: the store
// holds pre-game's set-up of three entrants (one person, two CPUs, one round decides a match) and
// scene 30 is asked for. On the bracket the person takes the first slot, confirms the bracket and
// claims the keyboard for the first match; the match (scene 15), which the person loses by holding
// the drop (every pair falls onto the one before), is left from its after-match menu, and the game
// comes back to the bracket, which shows the CPU's win and goes on to the next match; the match
// is played with the characters the bracket gave both entrants, and every entrant keeps its
// character when the bracket is read back. The road begins at the first boot screen, which it
// cuts short.
//
// A tournament of three people to its end, in the game's window, on the keyboard (keys through the
// X server) and a pad (a virtual one beside the window's devices, pressed by the test): in each
// match the first person claims the pad and the second the keyboard. In the first match the
// keyboard's person holds the drop and tops out; the after-match menu answers the winner's pad only
// (Enter on the keyboard does nothing there) and its first item goes back to the bracket. In the
// second match, the final, the pad's person tops out and the keyboard's person (the entrant of the
// bye in slot 2) wins; the final's bye carries the champion to the ring, the champion's window
// shows the title and line, and the tournament leaves for the menus. With GUMO_DUMP_FRAMES=DIR the
// road writes screenshots of its moments into DIR.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menus/boot/system_dialog.h"
#include "menus/charaselect/chara_grid.h"
#include "menus/tournament/tournament_task.h"
#include "src/game/main/menu_codes.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/view/match_root.h"
#include "src/game/view/pause_menu.h"
#include "host/fps.h"
#include "host/host.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/system/config/config.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/input/input.h"
#include "src/system/input/input_pf.h"
#include "src/platform/input/input_backend.h"
#include "tests/host/window_services.h"

namespace gumo::tournament {
namespace {

namespace fs = std::filesystem;

using host::testing::ProgramWindow;

using host::testing::Xdotool;

class TournamentPlayer final : public host::testing::ForwardingServices {
public:
    TournamentPlayer(std::unique_ptr<host::FrameServices> inner, host::WindowPort* window)
        : ForwardingServices(std::move(inner)), window_(window) {}

    void ExecuteTasks() override {
        ForwardingServices::ExecuteTasks();
        ++frame_;
        if (frame_ == 3) Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
        // Once the boot road shows its first screen (or at once without the boot screens): pre-game's
        // set-up of the tournament, three entrants, the first a person, and scene 30.
        const uint32_t now = SceneSwitcher::GetCurrentScene();
        const bool booted = now == kSceneAttention || now == kSceneTitle || GetSceneFactory(kSceneTitle) == nullptr;
        if (!requested_ && frame_ > 3 && booted) {
            requested_ = true;
            Gumo::ResetGumo2ModeSetting();
            Gumo::Gumo2ModeSetting rules = *Gumo::GetGumo2ModeSetting();
            rules.winsToTakeSet = 1;
            rules.setsToWin = 1;
            Gumo::SetGumo2ModeSetting(rules);
            Gumo::Setup8PMatch(1, 3, 2);
            SceneSwitcher::Request(kSceneTournament);
        }
        if (frame_ > kFrameLimit) {
            timedOut = true;
            Shot("timeout");
            window_->PostQuit();
            return;
        }
        const uint32_t scene = SceneSwitcher::GetCurrentScene();
        if (scenes.empty() || scenes.back() != scene) {
            scenes.push_back(scene);
            std::fprintf(stderr, "frame %d: scene %u\n", frame_, scene);
        }
        if (scene == kSceneTournament) {
            Bracket();
        } else if (scene == kSceneBattle2P && std::count(scenes.begin(), scenes.end(), kSceneTournament) != 0) {
            Match();
        }
        Send();
    }

    static constexpr int kFrameLimit = 60 * 240;
    bool timedOut = false, backOnBracket = false;
    std::vector<uint32_t> scenes;
    std::vector<uint16_t> steps;
    uint8_t firstWinner = 255;
    bool personClaimedKeyboard = false, keyboardIsPlayer1 = false;
    std::vector<uint8_t> charactersSealed, charactersBack;
    int32_t matchCharacters[2] = {-1, -1};
    std::string dumpDir;

private:
    // The bracket: place the person, confirm, claim with Enter; back from the match, watch the
    // result come in.
    void Bracket() {
        auto* task = dynamic_cast<TournamentTask*>(SceneSwitcher::GetRootTask());
        if (task == nullptr) return;
        const uint16_t step = task->GetStep();
        if (steps.empty() || steps.back() != step) steps.push_back(step);
        // Each entrant's character: as the bracket was sealed, and as the bracket reads it back.
        std::vector<uint8_t>& seen = matchPlayed_ ? charactersBack : charactersSealed;
        if (step >= TournamentTask::kStepNextMatch && step != TournamentTask::kStepFinished && seen.empty())
            for (uint8_t e = 0; e < task->Bracket().entrantCount; ++e) seen.push_back(task->Bracket().entrants[e].character);
        if (matchPlayed_) {
            if (step == TournamentTask::kStepWaitResult && !backOnBracket) Shot("back_on_bracket", 30);
            if (step >= TournamentTask::kStepNextMatch && step != TournamentTask::kStepFinished) {
                const MatchRecord* x = task->Bracket().Find(1, 0);
                if (x != nullptr && task->Bracket().IsPlayed(*x) && !backOnBracket) {
                    backOnBracket = true;
                    firstWinner = x->winner;
                    quitAt_ = frame_ + 60;
                }
            }
            if (backOnBracket && frame_ >= quitAt_) {
                Xdotool("keyup Return");
                window_->PostQuit();
            }
            return;
        }
        if (!events_.empty() || frame_ < nextKey_) return;
        nextKey_ = frame_ + 20;
        boot::SystemDialog* dialog = task->Dialog();
        if (step == TournamentTask::kStepEntry && task->View().IsIdle()) {
            Shot("entry");
            Tap("Return");
        } else if (step == TournamentTask::kStepConfirmAnswer && dialog->GetState() == boot::SystemDialog::kStateChoice) {
            Tap(dialog->GetCursor() == boot::SystemDialog::kCursorYes ? "Return" : "Left");
        } else if (step == TournamentTask::kStepClaims && task->View().IsIdle()) {
            Shot("claim");
            Tap("Return");
        } else if (step == TournamentTask::kStepFinished) {
            personClaimedKeyboard = Gumo::GetPlayerSetting(0)->pad == 1 && !Gumo::GetPlayerSetting(0)->IsCpu();
            matchPlayed_ = true;
        }
    }

    // The match: every pair dropped at once, so the person soon tops out; then leave.
    void Match() {
        Gumo::P2P::cGumo2P* root = Gumo::P2P::cGumo2P::Get();
        if (root == nullptr) return;
        matchPlayed_ = true;
        const Gumo::Manager* m = root->GetMatchManager();
        const Gumo::PauseMenu* menu = Gumo::PauseMenu::Get();
        if (menu != nullptr && menu->IsOpen()) {
            if (!menu->IsAfterMatchMenu()) hurryFrom_ = frame_ + 120;
            const Gumo::PauseMenuTideWalkScenePlayer* panels = menu->GetMainPlayer();
            const bool shown = panels != nullptr &&
                               panels->GetPanelState() == Gumo::PauseMenuTideWalkScenePlayer::kShown;
            if (menu->GetState() == Gumo::PauseMenu::kInput && shown && events_.empty() && frame_ >= nextMenuKey_) {
                nextMenuKey_ = frame_ + 20;
                if (menu->IsAfterMatchMenu() && !endMenuSeen_) {
                    std::fprintf(stderr, "frame %d: after-match menu\n", frame_);
                    endMenuSeen_ = true;
                    Shot("end_menu");
                }
                const uint32_t item = menu->GetItemAt(menu->GetCursor());
                const bool onLeave = item == Gumo::Main::kItemLeave || item == Gumo::Main::kItemEightLeave;
                Tap(!menu->IsAfterMatchMenu() || onLeave ? "Return" : "Down");
            }
        } else if (m != nullptr) {
            for (uint32_t n = 0; n < 2; ++n) matchCharacters[n] = Gumo::GetPlayerSetting(n)->character;
            if (!matchShot_) {
            // The person's keyboard plays as input player 1 (player 0's record names it).
            Input::InputPf* pf = GetInputPf();
            keyboardIsPlayer1 = pf != nullptr && pf->IsPlayerMapInForce() && pf->IsPlayerMappedToKeyboard(1) &&
                                Gumo::GetPlayerSetting(0)->pad == 1;
                matchShot_ = true;
                Shot("match", 400);
            }
            if (m->IsRoundDecided() && !decidedSeen_) {
                decidedSeen_ = true;
                std::fprintf(stderr, "frame %d: round decided\n", frame_);
                Shot("round_decided");
            }
            if (m->IsRoundDecided()) {
                if (downHeld_) {
                    Xdotool("keyup Down");
                    downHeld_ = false;
                }
                if (frame_ >= hurryFrom_ && frame_ % 12 == 0) Tap("Return");
            } else if (!downHeld_ && m->IsBeforeRoundEnd()) {
                // The person holds the drop: every pair falls at once onto the one before it.
                Xdotool("keydown Down");
                downHeld_ = true;
            }
        }
    }

    void Tap(const std::string& key, int after = 0) {
        events_.push_back({frame_ + after, "keydown " + key});
        events_.push_back({frame_ + after + 3, "keyup " + key});
        std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    }
    void Shot(const std::string& name, int after = 0) {
        if (!dumpDir.empty()) events_.push_back({frame_ + after, "@" + name});
    }
    void Send() {
        while (!events_.empty() && events_.front().frame <= frame_) {
            const std::string& c = events_.front().command;
            if (c[0] == '@') std::system(("import -window root '" + dumpDir + "/" + c.substr(1) + ".png' 2>/dev/null").c_str());
            else Xdotool(c);
            events_.pop_front();
        }
    }

    struct Event {
        int frame;
        std::string command;
    };
    host::WindowPort* window_;
    int frame_ = 0;
    int nextKey_ = 0, nextMenuKey_ = 0, hurryFrom_ = 0, quitAt_ = 0;
    bool decidedSeen_ = false, downHeld_ = false;
    bool requested_ = false, matchPlayed_ = false, matchShot_ = false, endMenuSeen_ = false;
    std::deque<Event> events_;
};

TEST(RoadTournament, PersonPlaysAMatchAndComesBackToTheBracket) {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
    ProgramWindow program("gumo_tournament", 480, 270);
    ASSERT_TRUE(program.Open());

    std::vector<std::string> problems;
    TournamentPlayer player(host::CreateHostServices(), program.Port());
    log::SetSink([&](log::Level level, const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        const bool ours = std::find(player.scenes.begin(), player.scenes.end(), kSceneTournament) != player.scenes.end();
        if (level == log::Level::Error && ours) problems.push_back(line);
    });
    if (const char* d = std::getenv("GUMO_DUMP_FRAMES")) player.dumpDir = d;
    program.Run(&player);
    log::SetSink(nullptr);
    program.Close();

    EXPECT_FALSE(player.timedOut) << "the road did not come back to the bracket in " << TournamentPlayer::kFrameLimit
                                  << " frames";
    ASSERT_TRUE(player.backOnBracket);
    std::vector<uint32_t> road;
    const auto from = std::find(player.scenes.begin(), player.scenes.end(), kSceneTournament);
    for (uint32_t s : std::vector<uint32_t>(from, player.scenes.end()))
        if (s == kSceneTournament || s == kSceneBattle2P)
            if (road.empty() || road.back() != s) road.push_back(s);
    const std::vector<uint32_t> expected = {kSceneTournament, kSceneBattle2P, kSceneTournament};
    EXPECT_EQ(road, expected);
    EXPECT_TRUE(player.personClaimedKeyboard);
    EXPECT_TRUE(player.keyboardIsPlayer1);
    // The person dropped every pair: the CPU in slot 1 won the first match.
    EXPECT_EQ(player.firstWinner, 1);
    // The match played the characters the bracket gave its two entrants (the person in slot 0,
    // the first CPU in slot 1), and back on the bracket every entrant still has its own.
    ASSERT_EQ(player.charactersSealed.size(), 3u);
    EXPECT_EQ(player.charactersBack, player.charactersSealed);
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(player.matchCharacters[n], menu::charasel::GetCharacterAtGridSlot(player.charactersSealed[static_cast<size_t>(n)]))
            << "match player " << n;
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The window's devices (keyboard, mouse, the SDL pads) with pad 0 a virtual pad whose buttons the
// test sets; the real pads move up by one.
class VirtualPadBackend final : public input::InputBackend {
public:
    explicit VirtualPadBackend(std::unique_ptr<input::InputBackend> inner) : inner_(std::move(inner)) {}
    uint16_t buttons = 0;

    bool ProbePad(int pad) override { return pad == 0 || (pad < 4 && inner_->ProbePad(pad - 1)); }
    bool ReadPad(int pad, input::PadState* out) override {
        if (pad != 0) return pad < 4 && inner_->ReadPad(pad - 1, out);
        *out = input::PadState{};
        out->buttons = buttons;
        return true;
    }
    void SetPadMotors(int pad, uint16_t low, uint16_t high) override {
        if (pad > 0) inner_->SetPadMotors(pad - 1, low, high);
    }
    bool ReadKeyboard(uint8_t state[256]) override { return inner_->ReadKeyboard(state); }
    bool ReadMouse(input::MouseState* out) override { return inner_->ReadMouse(out); }
    int TakeWheelDelta() override { return inner_->TakeWheelDelta(); }
    void SetRelativeMouse(bool on) override { inner_->SetRelativeMouse(on); }
    bool GetKeyName(uint8_t code, std::string* name) override { return inner_->GetKeyName(code, name); }

private:
    std::unique_ptr<input::InputBackend> inner_;
};

class ThreePeoplePlayer final : public host::testing::ForwardingServices {
public:
    ThreePeoplePlayer(std::unique_ptr<host::FrameServices> inner, host::WindowPort* window, VirtualPadBackend* pad)
        : ForwardingServices(std::move(inner)), window_(window), pad_(pad) {}

    void ExecuteTasks() override {
        ForwardingServices::ExecuteTasks();
        ++frame_;
        if (frame_ == 3) Xdotool("search --sync --name \"Gumo Gumo Tarvexium\" windowfocus --sync");
        const uint32_t now = SceneSwitcher::GetCurrentScene();
        const bool booted = now == kSceneAttention || now == kSceneTitle || GetSceneFactory(kSceneTitle) == nullptr;
        if (!requested_ && frame_ > 3 && booted) {
            requested_ = true;
            Gumo::ResetGumo2ModeSetting();
            Gumo::Gumo2ModeSetting rules = *Gumo::GetGumo2ModeSetting();
            rules.winsToTakeSet = 1;
            rules.setsToWin = 1;
            Gumo::SetGumo2ModeSetting(rules);
            Gumo::Setup8PMatch(1, 3, 0);
            SceneSwitcher::Request(kSceneTournament);
        }
        if (frame_ > kFrameLimit) {
            timedOut = true;
            Shot("timeout");
            window_->PostQuit();
            return;
        }
        if (padUntil_ != 0 && frame_ >= padUntil_) {
            pad_->buttons = padHeld_;
            padUntil_ = 0;
        }
        const uint32_t scene = SceneSwitcher::GetCurrentScene();
        if (scenes.empty() || scenes.back() != scene) {
            scenes.push_back(scene);
            std::fprintf(stderr, "frame %d: scene %u\n", frame_, scene);
        }
        if (scene == kSceneTournament) Bracket();
        else if (scene == kSceneBattle2P && requested_) Match();
        else if (scene == kSceneMainMenu && championSeen) {
            left = true;
            window_->PostQuit();
        }
        Send();
    }

    static constexpr int kFrameLimit = 60 * 420;
    bool timedOut = false, left = false, championSeen = false;
    std::vector<uint32_t> scenes;
    int matches = 0;
    uint32_t endMenuKind[2] = {0, 0};
    uint32_t endMenuRequester[2] = {9, 9};
    bool loserDecided[2] = {false, false};
    int championSlot = -1, championEntrant = -1, ringEntrant = -1;
    std::u16string championWords[2];
    std::string dumpDir;

private:
    // The bracket: every person placed at the cursor, the bracket confirmed, each match's first
    // person on the pad and the second on the keyboard; after the final, the champion.
    void Bracket() {
        auto* task = dynamic_cast<TournamentTask*>(SceneSwitcher::GetRootTask());
        if (task == nullptr) return;
        const uint16_t step = task->GetStep();
        if (step == TournamentTask::kStepBeforeChampion && championSlot < 0) {
            Shot("bracket_end", 10);
            championSlot = task->Bracket().ChampionSlot();
            if (championSlot >= 0) championEntrant = task->Bracket().slots[championSlot].entrant;
        }
        if (step == TournamentTask::kStepChampion || step == TournamentTask::kStepChampionShown)
            ringEntrant = task->View().IsIconDrawn(14) ? task->View().GetIconEntrant(14) : -1;
        if (!events_.empty() || frame_ < nextKey_) return;
        nextKey_ = frame_ + 20;
        boot::SystemDialog* dialog = task->Dialog();
        if (step == TournamentTask::kStepEntry && task->View().IsIdle()) {
            Tap("Return");
        } else if (dialog->GetState() == boot::SystemDialog::kStateChoice) {
            Tap(dialog->GetCursor() == boot::SystemDialog::kCursorYes ? "Return" : "Left");
        } else if (step == TournamentTask::kStepClaims && task->View().IsIdle()) {
            if (claims_++ % 2 == 0) {
                if (claims_ == 1) Shot("claim");
                PressPad(input::kPadA);
            } else {
                Tap("Return");
            }
        } else if (step == TournamentTask::kStepChampionShown && task->View().IsIdle()) {
            if (!championSeen) {
                championSeen = true;
                for (int i = 0; i < 2; ++i) championWords[i] = task->View().GetChampionWords(i);
                Shot("champion");
                nextKey_ = frame_ + 60;
                return;
            }
            Tap("Return");
        } else if (step == TournamentTask::kStepEnd && task->View().IsIdle()) {
            if (!endSeen_) {
                endSeen_ = true;
                Shot("bracket_after_champion");
                nextKey_ = frame_ + 60;
                return;
            }
            Tap("Return");
        }
    }

    // A match: one person holds the drop and tops out (the keyboard's in the first match, the
    // pad's in the final); the after-match menu is tried on the loser's device, then decided on
    // the winner's.
    void Match() {
        Gumo::P2P::cGumo2P* root = Gumo::P2P::cGumo2P::Get();
        if (root == nullptr) return;
        const int n = matches_ < 2 ? matches_ : 1;
        if (!inMatch_) {
            inMatch_ = true;
            claims_ = 0;
            menuStep_ = 0;
        }
        const Gumo::Manager* m = root->GetMatchManager();
        const Gumo::PauseMenu* menu = Gumo::PauseMenu::Get();
        const bool keyboardLoses = n == 0;
        if (!matchShot_[n] && m != nullptr && m->IsPlaying()) {
            matchShot_[n] = true;
            Shot(n == 0 ? "match_1" : "match_2", 300);
        }
        if (menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu()) {
            const Gumo::PauseMenuTideWalkScenePlayer* panels = menu->GetMainPlayer();
            const bool shown = panels != nullptr && panels->GetPanelState() == Gumo::PauseMenuTideWalkScenePlayer::kShown;
            if (!shown || menu->GetState() != Gumo::PauseMenu::kInput || !events_.empty() || frame_ < nextKey_) return;
            nextKey_ = frame_ + 30;
            if (menuStep_ == 0) {
                endMenuKind[n] = menu->GetKind();
                endMenuRequester[n] = menu->GetRequester();
                Shot(n == 0 ? "end_menu_1" : "end_menu_2");
                // The loser's device first.
                if (keyboardLoses) Tap("Return");
                else PressPad(input::kPadA);
                menuStep_ = 1;
            } else if (menuStep_ == 1) {
                loserDecided[n] = menu->GetDecidedItem() != 0;
                if (keyboardLoses) PressPad(input::kPadA);
                else Tap("Return");
                menuStep_ = 2;
            }
            return;
        }
        if (m == nullptr) return;
        if (m->IsPlaying()) {
            if (keyboardLoses && !downHeld_) {
                Xdotool("keydown Down");
                downHeld_ = true;
            } else if (!keyboardLoses && padHeld_ == 0) {
                padHeld_ = input::kPadDpadDown;
                pad_->buttons = padHeld_;
            }
        } else if (m->IsRoundDecided()) {
            if (downHeld_) {
                Xdotool("keyup Down");
                downHeld_ = false;
            }
            if (padHeld_ != 0) {
                padHeld_ = 0;
                pad_->buttons = 0;
            }
            if (!decidedShot_[n]) {
                decidedShot_[n] = true;
                Shot(n == 0 ? "round_decided_1" : "round_decided_2");
                hurryFrom_ = frame_ + 240;
            }
            // The result windows go on at the winner's decide.
            if ((menu == nullptr || !menu->IsOpen()) && frame_ >= hurryFrom_ && events_.empty() && frame_ >= nextKey_) {
                nextKey_ = frame_ + 30;
                if (keyboardLoses) PressPad(input::kPadA);
                else Tap("Return");
            }
        }
    }

public:
    // The tournament came back: the match is over.
    void OnBracket() {
        if (inMatch_) {
            inMatch_ = false;
            ++matches_;
            matches = matches_;
        }
    }

private:
    void PressPad(uint16_t button) {
        pad_->buttons = static_cast<uint16_t>(padHeld_ | button);
        padUntil_ = frame_ + 4;
    }
    void Tap(const std::string& key, int after = 0) {
        events_.push_back({frame_ + after, "keydown " + key});
        events_.push_back({frame_ + after + 3, "keyup " + key});
        std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    }
    void Shot(const std::string& name, int after = 0) {
        if (!dumpDir.empty()) events_.push_back({frame_ + after, "@" + name});
        std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    }
    void Send() {
        while (!events_.empty() && events_.front().frame <= frame_) {
            const std::string& c = events_.front().command;
            if (c[0] == '@') std::system(("import -window root '" + dumpDir + "/" + c.substr(1) + ".png' 2>/dev/null").c_str());
            else Xdotool(c);
            events_.pop_front();
        }
    }

    struct Event {
        int frame;
        std::string command;
    };
    host::WindowPort* window_;
    VirtualPadBackend* pad_;
    int frame_ = 0, nextKey_ = 0, padUntil_ = 0, hurryFrom_ = 0;
    uint16_t padHeld_ = 0;
    bool decidedShot_[2] = {false, false}, matchShot_[2] = {false, false};
    int claims_ = 0, matches_ = 0, menuStep_ = 0;
    bool requested_ = false, inMatch_ = false, downHeld_ = false, endSeen_ = false;
    std::deque<Event> events_;
};

TEST(RoadTournament, ThreePeopleToTheChampion) {
    if (!os::HasDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!Xdotool("version")) GTEST_SKIP() << "no xdotool";
    ProgramWindow program("gumo_tournament3", 480, 270);
    ASSERT_TRUE(program.Open());
    // The devices, with the virtual pad, before the host's start-up makes its own.
    auto backend = std::make_unique<VirtualPadBackend>(input::CreateSdlInputBackend());
    VirtualPadBackend* pad = backend.get();
    CreateInput(std::move(backend));
    ASSERT_NE(GetInputPf(), nullptr);

    std::vector<std::string> problems;
    ThreePeoplePlayer player(host::CreateHostServices(), program.Port(), pad);
    log::SetSink([&](log::Level level, const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        if (line.find("scene 30 (tournament)") != std::string::npos) player.OnBracket();
        const bool ours = std::find(player.scenes.begin(), player.scenes.end(), kSceneTournament) != player.scenes.end();
        if (level == log::Level::Error && ours) problems.push_back(line);
    });
    if (const char* d = std::getenv("GUMO_DUMP_FRAMES")) player.dumpDir = d;
    program.Run(&player);
    log::SetSink(nullptr);
    program.Close();

    EXPECT_FALSE(player.timedOut) << "the road did not reach the menus in " << ThreePeoplePlayer::kFrameLimit << " frames";
    EXPECT_TRUE(player.left);
    EXPECT_EQ(player.matches, 2) << "three people play two matches";
    std::vector<uint32_t> road;
    const auto from = std::find(player.scenes.begin(), player.scenes.end(), kSceneTournament);
    for (uint32_t s : std::vector<uint32_t>(from, player.scenes.end()))
        if (s == kSceneTournament || s == kSceneBattle2P)
            if (road.empty() || road.back() != s) road.push_back(s);
    const std::vector<uint32_t> expected = {kSceneTournament, kSceneBattle2P, kSceneTournament, kSceneBattle2P,
                                            kSceneTournament};
    EXPECT_EQ(road, expected);
    // Each after-match menu is the tournament's and answers the winner's device only: the pad
    // (player 0) after the first match, the keyboard (player 1) after the final.
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(player.endMenuKind[n], static_cast<uint32_t>(Gumo::Main::kEndEightSetOver)) << "match " << n + 1;
        EXPECT_EQ(player.endMenuRequester[n], n == 0 ? 0u : 1u) << "match " << n + 1;
        EXPECT_FALSE(player.loserDecided[n]) << "the loser's device chose in match " << n + 1;
    }
    // The keyboard's person of the final is the entrant of the bye (slot 2): the champion, on the
    // champion's ring and in the champion's window with its title and line.
    EXPECT_EQ(player.championSlot, 2);
    EXPECT_GE(player.championEntrant, 0);
    EXPECT_EQ(player.ringEntrant, player.championEntrant) << "the champion's ring does not show the champion";
    EXPECT_TRUE(player.championSeen);
    EXPECT_FALSE(player.championWords[0].empty());
    EXPECT_FALSE(player.championWords[1].empty());
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace gumo::tournament
