/*
 * Picks the cut-in or voice of a chain link and hands out two fixed tables whose pointers stay
 * valid for the whole run.
 */
#include "src/game/rules/field/events.h"

namespace Gumo::CutIn {

ChainCutInChoice SelectChainCutIn(uint32_t chain, uint32_t predicted) {
    ChainCutInChoice c;
    // A cut-in needs the link that completes a prediction of 3 or more: chain 7 of 7 gives kind 3,
    // voice 25, repeats 2.
    if (predicted >= 3 && chain == predicted) {
        c.cutIn = true;
        c.kind = chain <= 5 ? 2 : (chain <= 8 ? 3 : 4);
        static const uint8_t kVoice[13] = {22, 22, 22, 22, 23, 24, 25, 25, 25, 26, 26, 26, 26};
        static const uint8_t kRepeat[13] = {1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 2, 3, 4};
        const uint32_t i = chain < 12 ? chain : 12;
        c.voice = kVoice[i];
        c.repeats = kRepeat[i];
        return c;
    }
    // Other links play a voice alone: chain 5 plays 4, chains 21 to 24 play 20, longer ones 21.
    c.voice = chain <= 20 ? (chain > 0 ? chain - 1 : 0) : (chain <= 24 ? 20 : 21);
    return c;
}

}  // namespace Gumo::CutIn

namespace Gumo::Effect {

const uint16_t* GetTailEffectColor(int colour) {
    static const uint16_t kColours[8][2] = {{0x7FF0, 0x7FF0}, {0x35BF, 0x35BF}, {0x37ED, 0x37ED},
                                            {0x7F4D, 0x7F4D}, {0x37FF, 0x37FF}, {0x7DBF, 0x7DBF},
                                            {0x639F, 0x639F}, {0x63F8, 0x63F8}};
    return colour >= 0 && colour < 8 ? kColours[colour] : nullptr;
}

const EffectTextureRow* GetEffectTextureTable() {
    static const EffectTextureRow kRows[kEffectTextureCount] = {
        {44, 0, 1}, {12, 1, 1}, {12, 0, 1}, {63, 0, 0}, {10, 0, 1}, {35, 0, 1}, {2, 0, 1}, {1, 0, 1}};
    return kRows;
}

}  // namespace Gumo::Effect
