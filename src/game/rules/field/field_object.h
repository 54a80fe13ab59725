// Field objects: everything that stands in a cell of a field or moves through it.
//
// Rules:
// - An object belongs to its field, which steps every live object once per game step and deletes
//   it in the step it reaches the removed state (6), unless the object is externally owned (the
//   pieces of the falling pair belong to the pair controller).
// - Positions are floats in cell units from the top-left of the top visible row: an object at rest
//   in cell (column c, row r) stands at (c - 1, r - 3).
// - All motion is per step, multiplied by the field's animation speed; a negative speed rewinds.
// - Object states: 0 rest, 1 land, 2 fall, 3 falling (relabelled), 4 erase, 5 blow away,
//   6 removed, 7 inert.
#pragma once

#include <cstdint>

#include "src/game/rules/field/events.h"

namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::Obj {

enum ObjState : uint32_t {
    kRest = 0, kLand = 1, kFall = 2, kFallRelabel = 3, kErase = 4, kBlow = 5, kRemoved = 6,
    kInert = 7,
};

// Link bits.
enum Link : uint8_t { kLinkDown = 1, kLinkUp = 2, kLinkRight = 4, kLinkLeft = 8 };

// Sprite lookups of a kind (0..20; others 0) and of an animation row.
uint16_t GetGumoCellIndex(uint32_t kind);
uint16_t GetGumoEraseCellIndex(uint32_t kind);
// Sprite offset of an animation id at a frame; 255 when the animation has ended.
uint8_t GetGumoAnimOffset(uint32_t animId, uint32_t frame);
// The falling pair's flash (15 frames); a classic piece locked from the pair lands with it.
constexpr uint32_t kPairFlashAnimation = 21;

class GumoObjBase {
public:
    GumoObjBase(Field::GumoFieldBase* field, int column, int row);
    virtual ~GumoObjBase() = default;
    GumoObjBase(const GumoObjBase&) = delete;
    GumoObjBase& operator=(const GumoObjBase&) = delete;

    // One step; false once the object was removed (and deleted unless externally owned).
    virtual bool Update();
    void SetDelay(float d) { delay_ = d; }
    float GetDelay() const { return delay_; }
    void SetFallVelocity(float v) { fallVelocity_ = v; }
    void SetFallAcceleration(float a) { fallAcceleration_ = a; }
    float GetFallVelocity() const { return fallVelocity_; }
    float GetFallAcceleration() const { return fallAcceleration_; }
    virtual void Squash(float amount);
    void Wobble(float amplitude) { if (wobbleAmplitude_ < amplitude) wobbleAmplitude_ = amplitude; }
    void SetEffectKind(uint32_t k) { effectKind_ = k; }
    uint32_t GetEffectKind() const { return effectKind_; }
    void SetFallOrigin(float y) { fallOrigin_ = y; }
    virtual uint32_t GetEraseFrames() const;
    uint32_t EstimateFallFrames(float distance, float delay) const;
    virtual uint32_t GetLandFrames() const;

    GumoObjBase* GetListNext() const { return listNext_; }
    GumoObjBase* GetListPrev() const { return listPrev_; }
    void SetListNext(GumoObjBase* o) { listNext_ = o; }
    void SetListPrev(GumoObjBase* o) { listPrev_ = o; }
    void SetListTag(uint8_t t) { listTag_ = t; }
    uint8_t GetListTag() const { return listTag_; }

    uint32_t GetKind() const { return kind_; }
    virtual void SetState(uint32_t state);
    uint32_t GetState() const { return state_; }
    uint32_t GetPrevState() const { return prevState_; }
    bool IsBusy() const { return state_ != kRest; }
    bool IsSettled() const { return settled_ != 0; }
    bool IsErasing() const { return state_ == kErase; }
    bool IsFalling() const { return state_ == kFall || state_ == kFallRelabel; }
    virtual bool IsConnectable() const { return false; }
    void AddLinks(uint8_t bits) { links_ |= bits; }
    void RemoveLinks(uint8_t bits) { links_ &= static_cast<uint8_t>(~bits); }
    void ClearLinks() { links_ = 0; }
    bool HasLinks(uint8_t bits) const { return (links_ & bits) != 0; }
    uint8_t GetLinks() const { return links_; }
    bool IsMarked() const { return (flags_ & 1) != 0; }
    void SetMarked(bool on) { flags_ = on ? (flags_ | 1) : (flags_ & ~1); }
    // Walls and the falling pair's pieces answer the three questions below the same way for
    // their whole life, so the answers are kept in the object rather than asked of its class
    // (the field asks them of every object every step).
    bool IsVisible() const { return (flags_ & 2) == 0 && role_ != kRolePair; }
    void SetVisible(bool on) { flags_ = on ? (flags_ & ~2) : (flags_ | 2); }
    // A piece of a dropped pattern: while it falls it stays above the piece below it in its column.
    bool KeepsColumnOrder() const { return (flags_ & 4) != 0; }
    void SetKeepsColumnOrder(bool on) { flags_ = on ? (flags_ | 4) : (flags_ & ~4); }
    bool IsExternallyOwned() const { return role_ == kRolePair; }
    virtual bool IsGarbage() const { return false; }
    bool IsPiece() const { return role_ == kRolePiece; }

    Vec2 GetPosition() const { return position_; }
    void SetPosition(Vec2 p) { position_ = p; }
    Vec2 GetDrawPosition() const { return drawPosition_; }
    void SetDrawPosition(Vec2 p) { drawPosition_ = p; }
    float GetSpinValue() const { return spinValue_; }
    Vec2 GetScale() const { return scale_; }
    Vec2 GetDrawScale() const { return drawScale_; }
    uint16_t GetAngle() const { return angle_; }
    void SetAngle(uint16_t a) { angle_ = a; }
    uint8_t GetAlpha() const { return alpha_; }
    void SetAlpha(uint8_t a) { alpha_ = a; }
    Vec2 GetCenterOffset() const { return centerOffset_; }
    void SetCenterOffset(Vec2 c) { centerOffset_ = c; }
    uint16_t GetSpriteCell() const { return spriteCell_; }
    int GetColumn() const { return column_; }
    int GetRow() const { return row_; }
    int SetColumn(int c) { return column_ = static_cast<int8_t>(c); }
    int SetRow(int r) { return row_ = static_cast<int8_t>(r); }
    uint16_t GetAuxNumber() const { return aux_; }
    uint16_t SetAuxNumber(uint16_t v) { return aux_ = v; }
    void SaveStartRow() { startRow_ = position_.y; }
    float GetStartRow() const { return startRow_; }
    void SetConnectLock(uint16_t v) { connectLock_ = v; }
    uint16_t GetConnectLock() const { return connectLock_; }
    float GetFade() const { return fade_; }
    float GetLandingSquash() const { return landingSquash_; }
    float GetDrawSquash() const { return drawSquash_; }
    void SetDrawSquash(float v) { drawSquash_ = v; }
    float GetLandingGuide() const { return landingGuide_; }
    void SetLandingGuide(float v) { landingGuide_ = v; }
    void SetDropIndex(uint32_t v) { dropIndex_ = v; }
    uint32_t GetDropIndex() const { return dropIndex_; }

    // Garbage family (no-ops elsewhere).
    virtual void SetFallPower(uint32_t) {}
    virtual uint32_t GetFallPower() const { return 0; }
    virtual void SetBigPart(uint32_t) {}
    virtual uint32_t GetBigPart() const { return 0; }
    virtual void BreakBigGarbage() {}
    virtual void SetCountsForScore(bool) {}

    // Shape mode: frozen objects keep scale 1 (classic pieces animate by sprite frames).
    void SetShapeMode(bool frozen);
    float GetEraseSpeed() const;
    float GetGroundAnimSpeed() const;

protected:
    enum Role : uint8_t { kRolePiece, kRoleWall, kRolePair };
    void PreUpdate();
    virtual void OnFallStart() {}
    virtual void OnEnterRest() {}
    virtual void OnEnterLand();
    void EnterLand(float effectScale, float stillCount);
    virtual void OnEnterFall();
    virtual void OnEnterErase();
    virtual void OnEnterBlow();
    virtual void UpdateRest() {}  // rest-state handler (classic garbage refreshes its sprite)
    virtual void UpdateLand();
    virtual void UpdateFall();
    virtual void UpdateErase();
    void UpdateBlow();
    void RewindLand();
    void RewindFall();
    virtual void RewindErase();
    void RunShape();
    void RunSquash();
    float AnimSpeed() const;
    Field::GumoFieldBase& F() const { return *field_; }

    enum Handler : uint8_t { kNone, kHLand, kHFall, kHErase, kHBlow, kHRest };
    void RunStateHandler();

    Field::GumoFieldBase* field_;
    uint32_t kind_ = 0;
    uint32_t state_ = 0;
    uint32_t prevState_ = 0;
    uint8_t stateChanged_ = 0;
    uint8_t links_ = 0;
    int8_t column_ = 0;
    int8_t row_ = 0;
    uint16_t aux_ = 0;
    float startRow_ = 0.0f;
    Vec2 position_{};
    Vec2 drawPosition_{};
    Vec2 centerOffset_{};
    Vec2 scale_{1.0f, 1.0f};
    Vec2 drawScale_{1.0f, 1.0f};
    uint16_t angle_ = 0;
    uint8_t alpha_ = 255;
    uint16_t spriteCell_ = 0;
    uint8_t flags_ = 0;
    uint8_t settled_ = 0;
    uint16_t connectLock_ = 0;
    float fade_ = 0.0f;
    float spinValue_ = 0.0f;
    int32_t originColumn_ = 1;
    int32_t originRow_ = 3;
    int32_t phase_ = 0;
    float counter_ = 0.0f;
    float delay_ = 0.0f;
    Handler handler_ = kNone;
    Role role_ = kRolePiece;
    bool frozenShape_ = false;
    bool alternateShape_ = false;
    bool stackSquash_ = false;
    float fallVelocity_ = 0.0f;
    float fallAcceleration_ = 0.0f;
    Vec2 blowVelocity_{};
    uint16_t spinSpeed_ = 0;
    float spinRate_ = 0.0f;
    float landingSquash_ = 1.0f;
    float drawSquash_ = 1.0f;
    float ease_ = 1.0f;
    uint16_t wobblePhase_ = 0;
    float wobbleAmplitude_ = 0.0f;
    float wobbleOffset_ = 0.0f;
    float rewindEaseTarget_ = 1.0f;
    float fallOrigin_ = 0.0f;
    float scratch_ = 0.0f;
    GumoObjBase* listNext_ = nullptr;
    GumoObjBase* listPrev_ = nullptr;
    uint8_t listTag_ = 0;
    uint32_t effectKind_ = 9;
    float eraseSpeedRatio_ = 1.03f;
    float garbageEraseSpeedRatio_ = 1.65f;
    float groundAnimSpeedRatio_ = 1.0f;
    uint32_t tuningSerial_ = 0;  // the field's tuning serial the three ratios above were copied under
    uint32_t dropIndex_ = 0;
    float landingGuide_ = -1.0f;
};

class ColorGumo : public GumoObjBase {
public:
    ColorGumo(Field::GumoFieldBase* field, int column, int row, uint32_t kind);
    bool IsConnectable() const override { return connectLock_ == 0 && settled_ != 0; }
};

class ColorGumoFever : public ColorGumo {
public:
    using ColorGumo::ColorGumo;

protected:
    void OnEnterLand() override;
};

class ColorGumoClassic : public ColorGumo {
public:
    ColorGumoClassic(Field::GumoFieldBase* field, int column, int row, uint32_t kind);
    uint32_t GetEraseFrames() const override;
    uint32_t GetLandFrames() const override;
    void SetAnimationFrame(float f) { scratch_ = f; }
    void SetLandAnimation(uint32_t id) { landAnimation_ = id; }

protected:
    void OnEnterLand() override;
    void OnEnterErase() override;
    void UpdateLand() override;
    void UpdateErase() override;

private:
    uint32_t landAnimation_;
};

class OjamaBase : public GumoObjBase {
public:
    using GumoObjBase::GumoObjBase;
    bool IsGarbage() const override { return true; }
    void SetFallPower(uint32_t p) override { fallPower_ = p; }
    uint32_t GetFallPower() const override { return fallPower_; }
    void SetCountsForScore(bool on) override { countsForScore_ = on; }

protected:
    void UpdateFall() override;       // the base fall, then the wall effects of heavy drops
    void LandCommon();                // shakes, vibration and the drop effect after a landing
    void CountGarbageIfInField();
    void RecordErasedForScore();
    uint32_t fallPower_ = 0;
    uint8_t countsForScore_ = 0;
    uint8_t notifyOnErase_ = 0;
    uint8_t dropEffectPlayed_ = 0;
    uint32_t extra_ = 0;  // big-block part, hit count or colour
};

class OjamaGumo : public OjamaBase {
public:
    OjamaGumo(Field::GumoFieldBase* field, int column, int row);
    bool Update() override;
    uint32_t GetEraseFrames() const override;
    void SetBigPart(uint32_t part) override;
    uint32_t GetBigPart() const override { return extra_; }
    void BreakBigGarbage() override;
    void Revert();  // back to plain garbage

protected:
    void OnEnterLand() override;
    void OnEnterFall() override;
    void OnEnterErase() override;
    void UpdateErase() override;
    void RewindErase() override;
};

class OjamaGumoClassic : public OjamaBase {
public:
    OjamaGumoClassic(Field::GumoFieldBase* field, int column, int row);
    bool Update() override;
    uint32_t GetEraseFrames() const override;
    uint32_t GetLandFrames() const override { return 1; }

protected:
    void OnEnterRest() override;
    void OnEnterLand() override;
    void OnEnterErase() override;
    void UpdateRest() override;
    void UpdateLand() override;
    void UpdateErase() override;
};

class HardOjama : public OjamaBase {
public:
    HardOjama(Field::GumoFieldBase* field, int column, int row);
    bool Update() override;
    void SetState(uint32_t state) override;
    uint32_t GetHits() const { return extra_; }

protected:
    void OnEnterLand() override;
    void OnEnterErase() override;
    void UpdateErase() override;
};

class GumoHardColor : public OjamaBase {
public:
    GumoHardColor(Field::GumoFieldBase* field, int column, int row, uint32_t kind);
    uint32_t GetColour() const { return extra_; }

protected:
    void OnEnterLand() override;
    void OnEnterErase() override;
    void UpdateLand() override;
    void UpdateErase() override;
};

class Wall : public GumoObjBase {
public:
    Wall(Field::GumoFieldBase* field, int column, int row);
    bool Update() override { return true; }
    void SetState(uint32_t) override {}
};

// A piece of the falling pair; owned by the pair controller, never created by kind, never drawn
// by the field and not one of its pieces.
class PairObj : public GumoObjBase {
public:
    explicit PairObj(Field::GumoFieldBase* field);
    bool IsConnectable() const override { return false; }
    void Reset(uint32_t kind, Vec2 position);
    void SaveCell() { savedColumn_ = column_; savedRow_ = row_; }
    int GetSavedColumn() const { return savedColumn_; }
    int GetSavedRow() const { return savedRow_; }
    void SetDropTarget(float y) { dropTarget_ = y; }
    float GetDropTarget() const { return dropTarget_; }
    void SetCollidable(bool on) { collidable_ = on ? 1 : 0; }
    bool IsCollidable() const { return collidable_ != 0; }
    void SetKind(uint32_t kind);
    void BeginAnimation();
    void StartAnimationAt(uint32_t frame);
    void ResetAnimation();
    void EndAnimation() { animEnded_ = 1; }
    bool IsAnimating() const { return animOn_ && !animEnded_; }
    bool IsAnimationEnded() const { return animEnded_ != 0; }
    uint32_t GetAnimationFrame() const { return animFrame_; }
    // highlight blinks with bit 3 of the match step count.
    void UpdateSprite(bool highlight, uint32_t matchStepCount);

private:
    int8_t savedColumn_ = 0;
    int8_t savedRow_ = 0;
    uint8_t animOn_ = 0;
    uint8_t animEnded_ = 0;
    uint32_t animFrame_ = 0;
    float dropTarget_ = -1.0f;
    uint8_t collidable_ = 1;
};

}  // namespace Gumo::Obj
