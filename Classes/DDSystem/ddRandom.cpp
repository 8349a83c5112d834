/*
 * Steps two separate 32-bit seeds by one shared recurrence, so drawing from one stream never
 * shifts the other.
 */
#include "Classes/DDSystem/ddRandom.h"

uint32_t dcRandomSeed = 0;

namespace {
uint32_t sGameSeed = 0;

uint32_t step(uint32_t seed) { return seed * 197u + 1u; }
}  // namespace

void dcRandSetSeed(int seed) { dcRandomSeed = uint32_t(seed); }

uint32_t dcRandStep() {
    dcRandomSeed = step(dcRandomSeed);
    return dcRandomSeed;
}

void gGameRandSetSeed(unsigned seed) { sGameSeed = seed; }

uint32_t gGameRandU() {
    sGameSeed = step(sGameSeed);
    // From seed 0 the first step gives 1, returned as 65536.
    return (sGameSeed << 16) | (sGameSeed >> 16);
}
