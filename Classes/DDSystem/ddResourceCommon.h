#pragma once
// The texture table shared by every play object: 85 slots, each holding one counted reference
// to a DVTexture or nothing.
#include <string>

#include "Classes/DDSystem/dvTexture.h"

using DDRC_TEX = int;
constexpr DDRC_TEX DDRC_TEX_MAX = 85;

class DDResourceCommon {
  public:
    DDResourceCommon() = default;
    ~DDResourceCommon();
    DDResourceCommon(const DDResourceCommon&) = delete;
    DDResourceCommon& operator=(const DDResourceCommon&) = delete;

    // Becomes the table (a second one is fatal), clears every slot and loads the common pictures.
    void ddResourceInitial();
    // Releases every slot and empties the engine's texture cache.
    void ddResourceDispose();

    // Releases the slot's texture and stores the new one, whose reference passes to the table.
    void rcTexAppend(DDRC_TEX slot, DVTexture* texture);
    void rcTexRemove(DDRC_TEX slot);
    DVTexture* rcTex(DDRC_TEX slot) const;

    static DDResourceCommon* sThis;

  private:
    static void checkSlot(DDRC_TEX slot, const char* function);
    DVTexture* mTex[DDRC_TEX_MAX] = {};
};

// The picture root for this device, "drawable_hdpi/game/" on low-resolution devices (a frame
// narrower than 1080 pixels) and "drawable_xxhdpi/game/" otherwise, and the search paths below it
// in the order the start-up appends them.
std::string ddResourceRoot();
void ddResourceAddSearchPaths();

// The table's texture in a slot; none when the slot is empty or there is no table.
DVTexture* ddTex(DDRC_TEX slot);
