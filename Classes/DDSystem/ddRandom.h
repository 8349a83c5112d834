#pragma once
// The two pseudo-random streams: the background stream and the game stream. Both step
// seed := seed * 197 + 1 (32-bit wrap-around), so a seeded stream repeats exactly.
#include <cstdint>

// The background stream's seed; the background code steps it with dcRandStep().
extern uint32_t dcRandomSeed;
void dcRandSetSeed(int seed);
// Steps the background stream and returns the new seed.
uint32_t dcRandStep();

// The game stream: seeded from the chart at the start of play.
void gGameRandSetSeed(unsigned seed);
// Steps the game stream and returns the new seed with its 16-bit halves swapped.
uint32_t gGameRandU();
