// The processor's population-count instruction, chosen at run time.
//
// The game is built for the baseline x86-64 instruction set, where std::popcount is a call into
// the compiler's support library. The CPU search counts bit sets in its hottest loops, so those
// functions are compiled twice: once as they are, once for processors with the instruction
// (GUMO_TARGET_POPCNT), and HasPopcountInstruction() picks one. Both count the same bits, so the
// results are the same on every machine.
//
// A function compiled twice keeps its body in an always-inline function that both versions call;
// the counting helpers it uses must be inline as well, so that they are compiled into each copy.
#pragma once

namespace Gumo::Cpu {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GUMO_TARGET_POPCNT __attribute__((target("popcnt")))
#define GUMO_ALWAYS_INLINE [[gnu::always_inline]] inline
inline bool DetectPopcountInstruction() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}
#else
#define GUMO_TARGET_POPCNT
#define GUMO_ALWAYS_INLINE inline
inline bool DetectPopcountInstruction() { return false; }
#endif

// Asked once per process.
inline bool HasPopcountInstruction() {
    static const bool has = DetectPopcountInstruction();
    return has;
}

// False runs the versions without the instruction on every machine (tests compare the two).
inline bool g_machinePopcount = true;

// Which version to run.
inline bool UsePopcountInstruction() { return g_machinePopcount && HasPopcountInstruction(); }

}  // namespace Gumo::Cpu
