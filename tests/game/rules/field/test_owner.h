// Test doubles of the player and the match for field tests: an offline player with a classic
// rule block, its own score and generator, a scripted garbage gauge and a recording of every
// event the field reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/game/rules/field/field.h"
#include "src/game/rules/field/tuning.h"

namespace fieldtest {

using namespace Gumo;
using namespace Gumo::Field;

// Records every call as a short line, in order.
struct Recorder {
    // Holds the lines in call order, so a test can compare positions to check which event came
    // first.
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    // rfind with position 0 can match only at the start, so this is a starts-with test whose true
    // or false is added as 1 or 0. Choose prefixes with care: "allclear" also counts the
    // "allclearclassic" lines, and "attack" also counts "attackstate", while "attack " with its
    // trailing space leaves those out.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

// Writes into a recorder it does not own and reads the frame through a pointer, so a line carries
// the frame at the moment of the call. Both targets must outlive it.
struct RecordingEffect : Effect::Base {
    Recorder* rec;
    const uint32_t* frame;
    RecordingEffect(Recorder* r, const uint32_t* f) : rec(r), frame(f) {}
    void PlayChainCount(uint8_t p, Vec2, uint32_t v, uint32_t k, uint32_t) override {
        rec->Add("chaincount " + std::to_string(p) + " " + std::to_string(v) + " " + std::to_string(k) +
                 " frame " + std::to_string(*frame));
    }
    void PlayFieldDamage(uint8_t) override { rec->Add("damage"); }
    void PlayAllClear(uint8_t) override { rec->Add("allclear"); }
    void PlayAllClearClassic(uint8_t) override { rec->Add("allclearclassic"); }
    void PlayPop(uint8_t, Vec2, uint32_t k) override { rec->Add("pop " + std::to_string(k)); }
    void PlayWinFont(uint8_t) override { rec->Add("winfont"); }
    void PlayLoseFont(uint8_t) override { rec->Add("losefont"); }
    void PlayLoseByAttack(uint8_t, float) override { rec->Add("losebyattack"); }
    void PlayGarbageDrop(uint8_t, Vec2) override { rec->Add("garbagedrop"); }
};

struct RecordingCutIn : CutIn::Base {
    Recorder* rec;
    explicit RecordingCutIn(Recorder* r) : rec(r) {}
    void PlayCharacterCutIn(uint8_t, uint8_t k, uint32_t a, uint32_t b) override {
        rec->Add("cutin " + std::to_string(k) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void PlayOffsetCutIn(uint8_t, uint32_t amount) override { rec->Add("offsetcutin " + std::to_string(amount)); }
};

// Not a member of TestOwner: a test that wants these events builds one itself, and passing the
// owner's rec puts them in one sequence with the owner's own lines.
struct RecordingListener : GumoFieldListener {
    Recorder* rec;
    explicit RecordingListener(Recorder* r) : rec(r) {}
    void OnAttackStateChanged(uint32_t s) override { rec->Add("attackstate " + std::to_string(s)); }
    void OnFieldKnockedOut() override { rec->Add("knockedout"); }
    void OnFieldFinished() override { rec->Add("finished"); }
    void OnFieldDestroyed() override { rec->Add("destroyed"); }
    void OnHintReset() override { rec->Add("hintreset"); }
};

// Tuning registry stand-in holding the registered defaults; entries may be removed or changed.
struct TestTuning : TuningSource {
    // isFloat decides which of f and i counts; the other value is a filler that neither lookup
    // returns.
    struct Entry { std::string name; bool isFloat; float f; int32_t i; };
    std::vector<Entry> entries = {
        {"GroundAnimSpeedRatio", true, 1.0f, 0},  {"GumoEraseSpeedRatio", true, 1.03f, 0},
        {"OjamaGumoEraseSpeedRatio", true, 1.65f, 0}, {"OjamaFallPowerRatio", true, 0.13f, 0},
        {"ControllWaitFrame", false, 0, 1},        {"SeWaitFrame", false, 0, 22},
        {"FireWaitFrame", false, 0, 30},           {"EffectWaitFrame", false, 0, 24},
        {"numOjamaForFieldDamage", false, 0, 30}};
    // The type must match as well as the name. Asking for a float entry here returns false and
    // leaves *out as it was, just as for a removed name.
    bool FindInt(const char* name, int32_t* out) const override {
        for (const auto& e : entries) if (!e.isFloat && e.name == name) { *out = e.i; return true; }
        return false;
    }
    bool FindFloat(const char* name, float* out) const override {
        for (const auto& e : entries) if (e.isFloat && e.name == name) { *out = e.f; return true; }
        return false;
    }
    // Changes an existing entry only: a name that was removed is not added again. The entry keeps
    // its type, so setting an int on a float entry has no effect on what FindFloat returns.
    void SetInt(const std::string& n, int32_t v) { for (auto& e : entries) if (e.name == n) e.i = v; }
    void SetFloat(const std::string& n, float v) { for (auto& e : entries) if (e.name == n) e.f = v; }
    // Returns straight after the erase, because erasing shifts the later entries and the index
    // would no longer fit. A name that is not there leaves the list unchanged.
    void Remove(const std::string& n) {
        for (size_t i = 0; i < entries.size(); ++i) if (entries[i].name == n) { entries.erase(entries.begin() + i); return; }
    }
};

class TestOwner : public FieldOwner {
public:
    // Members are built in the order they are declared, not the order written here: frame and rule
    // come before score, and rec, effect and cutin after it. Score receives this while rec does
    // not exist yet. The effect and cut-in doubles keep the addresses of this object's rec and
    // frame, so a copied owner would still record into the one it was copied from.
    TestOwner() : rule(ClassicRuleBlock()), score(this), effect(&rec, &frame), cutin(&rec) {}

    // Score owner
    const RuleBlock& GetRuleBlock() const override { return rule; }
    uint32_t GetChainPower(uint32_t link) const override { return ChainPowerFromTable(kClassicChainPower, link); }
    uint32_t GetTargetPoints() const override { return rule.targetPoints; }
    // Answers 0 until a test has set field, so the owner can be asked before a field exists.
    uint32_t GetFieldSpeedLevel() const override { return field ? field->GetSpeedLevel() : 0; }

    uint8_t GetIndex() const override { return index; }
    uint32_t GetFrame() const override { return frame; }
    Score::Base* GetScore() override { return &score; }
    // Steps a 32-bit linear generator and scales its upper 16 bits to 0..n-1; n of 0 gives 0. From
    // seed 1 the new state is 1568614952, its upper half is 23935, and with n = 6 the result is
    // 143610 >> 16 = 2. The product is formed in 64 bits so that a large n cannot overflow it.
    // draws lets a test check how many numbers were used.
    uint32_t Rand(uint32_t n) override {
        seed = seed * 1566083941u + 2531011u;
        ++draws;
        return static_cast<uint32_t>((static_cast<uint64_t>(seed >> 16) * n) >> 16);
    }
    // Same formula on its own state, so calls here move neither seed nor draws.
    uint32_t GlobalRand(uint32_t n) override {
        gseed = gseed * 1566083941u + 2531011u;
        return static_cast<uint32_t>((static_cast<uint64_t>(gseed >> 16) * n) >> 16);
    }
    bool IsCpu() const override { return cpu; }
    uint32_t GetGameType() const override { return gameType; }
    uint32_t GetPlayerCount() const override { return playerCount; }
    bool MayBeDecided() const override { return mayBeDecided; }
    uint32_t OpponentLastChain() const override { return opponentLastChain; }
    uint32_t GetPendingGarbage() const override { return pending; }
    uint32_t GarbageDueNow() override { return due; }
    // Hands out the smaller of due and limit and keeps the rest: with due 10 and limit 6 it
    // returns 6 and leaves 4. pending is a separate value that does not follow, and the per-source
    // array is not written.
    uint32_t TakeGarbage(uint32_t limit, uint8_t*) override {
        const uint32_t n = due < limit ? due : limit;
        due -= n;
        return n;
    }
    // Adds the attack to sent as well as recording it; the offset version below only records, so
    // sent is the launched attack total alone.
    void LaunchAttackFire(const LinkRecord& r, uint32_t f, uint32_t travel) override {
        rec.Add("attack " + std::to_string(r.attack) + " chain " + std::to_string(r.chain) + " frame " +
                std::to_string(f) + " travel " + std::to_string(travel));
        sent += r.attack;
    }
    void LaunchOffsetFire(const LinkRecord& r, uint32_t, uint32_t) override {
        rec.Add("offset " + std::to_string(r.attack));
    }
    void PlayPlayerSe(uint32_t k) override { rec.Add("se " + std::to_string(k) + " frame " + std::to_string(frame)); }
    void PlayPlayerVoice(uint32_t v) override { rec.Add("voice " + std::to_string(v)); }
    void RegisterDelayedVoice(uint32_t v, uint32_t r, uint32_t i) override {
        rec.Add("delayedvoice " + std::to_string(v) + " " + std::to_string(r) + " " + std::to_string(i));
    }
    // Answers with all bits set whatever the row, so no call yields a distinct handle.
    uint32_t PlayFieldSe(uint32_t row) override {
        rec.Add("fieldse " + std::to_string(row));
        return ~0u;
    }
    void RecordChainEvent(const ChainEventRecord& r) override { events.push_back(r); }
    void SetPlayerReaction(uint32_t r) override { rec.Add("reaction " + std::to_string(r)); }
    Effect::Base* GetEffect() override { return &effect; }
    CutIn::Base* GetCutIn() override { return &cutin; }
    void NotifyTutorialPhase(uint32_t p) override { rec.Add("phase " + std::to_string(p)); }
    void LessonChainHook(bool end) override { rec.Add(end ? "chain end hook" : "chain start hook"); }
    bool StepPair() override { return pairLands; }
    bool IsOnline() const override { return online; }
    // Notes the requested lead even when leadOk makes the answer false, so refused waits appear in
    // leads too.
    bool WaitFrameLead(uint32_t n) override {
        leads.push_back(n);
        return leadOk;
    }
    void SpawnPair() override { ++spawns; }
    // The event is not used up by reading it: each call reports it again until the test clears
    // garbageEvent. When there is none, perSource is left untouched.
    bool ReceiveGarbageEvent(uint8_t perSource[4]) override {
        if (!garbageEvent) return false;
        for (int i = 0; i < 4; ++i) perSource[i] = eventCounts[i];
        return true;
    }
    // Sums the four counts in 32 bits, since four bytes can reach 1020, and adds them to removed.
    // It does not lower due or pending.
    uint32_t RemoveGarbage(const uint8_t* perSource) override {
        uint32_t total = 0;
        for (int i = 0; i < 4; ++i) total += perSource[i];
        removed += total;
        return total;
    }
    void ClearFirstGarbageGauge() override { rec.Add("gaugecleared"); }
    void ReactToGarbage(uint32_t count) override { rec.Add("garbagereaction " + std::to_string(count)); }
    // Goes to states rather than rec, so the order between player states and recorded events
    // cannot be read back.
    void SetPlayerState(uint32_t s) override { states.push_back(std::to_string(s)); }
    void ResetInputDelay() override { states.push_back("delay reset"); }

    // One game step: the player's frame advances, then the field steps.
    void Step() {
        // Must come before the update: the first step then runs as frame 1, and the events it
        // records carry that number.
        ++frame;
        field->Update();
    }
    // Fits callbacks that take a plain function and a void pointer. The pointer must have been
    // made from a TestOwner*, because the cast back does no checking or adjusting.
    static void StepThunk(void* self) { static_cast<TestOwner*>(self)->Step(); }

    uint32_t frame = 0;
    RuleBlock rule;
    Score::Base score;
    Recorder rec;
    RecordingEffect effect;
    RecordingCutIn cutin;
    // Set by the test and not deleted here. Step uses it without a check, so it must be set before
    // the first step.
    GumoFieldBase* field = nullptr;
    std::vector<ChainEventRecord> events;
    uint32_t seed = 1;
    uint32_t gseed = 7;
    uint32_t draws = 0;
    uint8_t index = 0;
    bool cpu = false;
    uint32_t gameType = 0;
    uint32_t playerCount = 2;
    bool mayBeDecided = true;
    uint32_t opponentLastChain = 0;
    uint32_t pending = 0;
    uint32_t due = 0;
    uint32_t sent = 0;
    bool pairLands = true;
    int spawns = 0;
    bool online = false;
    bool leadOk = true;  // what WaitFrameLead answers
    std::vector<uint32_t> leads;  // the frame leads the field waited for, in order
    bool garbageEvent = false;           // a garbage-drop event from net play has arrived
    uint8_t eventCounts[4] = {};         // its count from each player index
    uint32_t removed = 0;                // what RemoveGarbage took from the gauges
    std::vector<std::string> states;  // the player states told to the match, and input delay resets
};

}  // namespace fieldtest
