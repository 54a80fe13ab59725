// Game event interfaces: how the rules engine tells the presentation what happened.
//
// Rules:
// - The engine draws nothing and plays no cut-in itself; it only calls these interfaces.
// - Every operation has an empty default body, so a build without a presentation (tools, tests)
//   may hand the engine a plain Base object, or none: the field checks for null before calling.
// - Player arguments are player indices.
#pragma once

#include <cstdint>

namespace Gumo {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

namespace Effect {

// The effect sink (fonts, fire, erase and garbage effects).
class Base {
public:
    virtual ~Base() = default;
    // A round begins (the game mode's round reset) and ends (its round end).
    virtual void Reset() {}
    virtual void StopStartEffects() {}
    // A round won by the player (each player of the winning team; not in the endless mode).
    virtual void OnRoundWon(uint8_t /*player*/) {}
    // Chain-count display of a link: value capped per kind (0 chain, 2 erased, 3 colours).
    virtual void PlayChainCount(uint8_t /*player*/, Vec2 /*position*/, uint32_t /*value*/,
                                uint32_t /*kind*/, uint32_t /*zero*/) {}
    virtual void PlayEraseFire(uint8_t /*player*/, uint32_t /*a*/, Vec2 /*position*/,
                               uint32_t /*value*/, uint32_t /*b*/, uint32_t /*colour*/) {}
    virtual void PlayEraseFireDirect(uint8_t /*player*/, uint32_t /*a*/, uint32_t /*value*/,
                                     uint32_t /*b*/, uint32_t /*zero*/) {}
    virtual void PlayFireHit(uint8_t /*attacker*/, uint8_t /*target*/, uint32_t /*chain*/,
                             uint32_t /*colour*/, uint32_t /*hitKind*/) {}
    virtual void PlayGameStart() {}
    virtual bool IsGameStartDone() { return true; }
    virtual void PlayLoseFont(uint8_t /*player*/) {}
    virtual void PlayWinFont(uint8_t /*player*/) {}
    virtual void PlayEraseEffect(uint8_t /*player*/, Vec2 /*position*/, uint32_t /*b*/) {}
    virtual void PlayPop(uint8_t /*player*/, Vec2 /*position*/, uint32_t /*kind*/) {}
    virtual void PlayFieldDamage(uint8_t /*player*/) {}
    virtual void PlayAllClear(uint8_t /*player*/) {}
    virtual void PlayAllClearClassic(uint8_t /*player*/) {}
    virtual void PlayDropEffect(uint8_t /*player*/, uint32_t /*kind*/, Vec2 /*position*/,
                                float /*value*/, uint32_t /*eight*/) {}
    virtual void PlayHardGarbageBreak(uint8_t /*player*/, Vec2 /*position*/) {}
    virtual void PlayLoseByAttack(uint8_t /*player*/, float /*frames*/) {}
    virtual void PlayGarbageFall(uint8_t /*player*/, Vec2 /*position*/, float /*value*/) {}
    virtual void PlayGarbageDrop(uint8_t /*player*/, Vec2 /*position*/) {}
};

}  // namespace Effect

namespace CutIn {

// The cut-in player. Kinds of PlayCharacterCutIn: 0 loss, 1 win, 2/3/4 predicted chain,
// 5 counter attack, 6 heavy garbage received.
class Base {
public:
    virtual ~Base() = default;
    virtual void ClearAll() {}
    virtual void PrepareAll() {}
    virtual void ReleaseAll() {}
    virtual void PlayCharacterCutIn(uint8_t /*player*/, uint8_t /*kind*/, uint32_t /*a*/,
                                    uint32_t /*b*/) {}
    virtual void PlayFeverCutIn(uint8_t /*player*/) {}
    virtual void PlayStartCutIn() {}
    virtual void PlayOffsetCutIn(uint8_t /*player*/, uint32_t /*amount*/) {}
    virtual bool IsCutInPlaying(uint8_t /*player*/) { return false; }

    uint32_t classicRule = 0;  // set to 1 by the classic game mode
};

// What a chain link plays: the cut-in with delayed voice, or only the chain voice.
struct ChainCutInChoice {
    bool cutIn = false;     // PlayCharacterCutIn(kind) + delayed voice(voice, repeats, 8)
    uint8_t kind = 0;
    uint32_t voice = 0;     // the chain voice, or the delayed voice with cut-in
    uint32_t repeats = 0;   // delayed voice repeats (cut-in only)
};
// The selection of a link's chain cut-in or voice (player with a character).
ChainCutInChoice SelectChainCutIn(uint32_t chain, uint32_t predicted);

}  // namespace CutIn

namespace Effect {

// The two RGB555 colours {tail, hit} of a fire's tail for piece colour 0-7 (null outside).
const uint16_t* GetTailEffectColor(int colour);

// The match effects' textures: file index in the match scene archive, video-memory pool kind,
// and whether the texture is built at once (dropping its file data).
struct EffectTextureRow {
    uint32_t fileIndex;
    uint32_t pool;
    uint8_t buildNow;
};
constexpr int kEffectTextureCount = 8;
// kEffectTextureCount rows, texture n from row n.
const EffectTextureRow* GetEffectTextureTable();

}  // namespace Effect

namespace Field {

// Objects that watch one field; called in the order they were added.
class GumoFieldListener {
public:
    virtual void OnAttackStateChanged(uint32_t /*state*/) {}
    virtual void OnFieldKnockedOut() {}
    virtual void OnFieldFinished() {}
    virtual void OnFieldDestroyed() {}
    virtual void OnPairSpawned(const void* /*hintRecord*/) {}
    virtual void Unused() {}
    virtual void OnHintReset() {}

protected:
    ~GumoFieldListener() = default;
};

}  // namespace Field
}  // namespace Gumo
