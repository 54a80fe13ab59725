// The fever gauge of a player under the fever rule: a count of 0..7 that offsetting fills (7
// starts fever time) and the fever time in frames.
//
// Rules: outside fever time the gauge only counts. While counting, the time left follows the
// owner's frame counter through an end frame, so it runs identically online and in replays.
// Added time never exceeds the maximum, but the presentation is told the full amount added.
#pragma once

#include <cstdint>

namespace Gumo::Fever {

// What the gauge needs of its player and the match.
class IGaugeOwner {
public:
    virtual ~IGaugeOwner() = default;
    virtual uint32_t GetFrame() const = 0;
    virtual uint8_t GetIndex() const = 0;
    virtual bool IsStatePlaying() const = 0;
    virtual void PlayPlayerSe(uint32_t kind) = 0;
    // The match's presentation of added fever time (the full amount asked for).
    virtual void PlayFeverTimeAdd(uint8_t index, uint32_t frames) = 0;
};

constexpr uint32_t kWarningSe = 20;
constexpr uint32_t kEndSe = 21;

class FeverGauge {
public:
    explicit FeverGauge(IGaugeOwner* owner) : owner_(owner) {}

    // count := min(count + gain, max); gain from the fever rule block (normally 1).
    void AddCount();
    void AddShownCount();
    void AddAllClearTime() { AddTime(300, true); }
    // chain x 30 - 60 frames for chains of 3 or more.
    void AddChainTime(uint32_t chain);
    // 60 frames, also when no time is left.
    void AddBonusTime() { AddTime(60, false); }
    void DecreaseFeverTime(uint32_t n);
    bool IsTimeFull() const { return time_ >= maxTime_; }
    void Reset();
    void SetCounting(bool on);
    void SetInitialCount(uint8_t n) { initialCount_ = shownCount_ = count_ = n; }
    // Once per settle in fever time: follows the end frame; true when the time has run out.
    bool UpdateTime();

    void SetPaused(bool p) { paused_ = p; }
    bool IsPaused() const { return paused_; }
    bool IsCounting() const { return counting_; }
    uint8_t GetCount() const { return count_; }
    uint8_t GetShownCount() const { return shownCount_; }
    uint8_t GetMaxCount() const { return maxCount_; }
    uint32_t GetTime() const { return time_; }
    uint32_t GetMaxTime() const { return maxTime_; }
    uint32_t GetEndFrame() const { return endFrame_; }

private:
    void AddTime(uint32_t d, bool needsTime);

    IGaugeOwner* owner_;
    uint8_t count_ = 0;
    uint8_t shownCount_ = 0;
    uint8_t initialCount_ = 0;
    uint8_t maxCount_ = 7;
    uint32_t time_ = 960;
    uint32_t initialTime_ = 960;
    uint32_t maxTime_ = 1860;
    uint32_t endFrame_ = 0;
    bool paused_ = false;
    bool counting_ = false;
};

}  // namespace Gumo::Fever
