/*
 * Looks a character id up in a table whose order is the id order, so moving an entry changes the
 * code an id returns.
 */
#include "src/system/core/roster.h"

namespace gumo {
namespace {

const char* const kCodes[kCharacterCount] = {
    "ami", "bel", "cal", "dor", "eri", "fin", "gus", "hal", "ivy", "jon", "kai", "lux",
    "mio", "nel", "oto", "pam", "qin", "ren", "sal", "tet", "uma", "vex", "wen", "yan",
};

}  // namespace

const char* CharacterCode(uint32_t character) { return kCodes[character < kCharacterCount ? character : 0]; }

}  // namespace gumo
