#pragma once
// What the save store and records tell the achievements: a new coin balance, and that the store
// was replaced (its achievement slot must be read again). The achievements manager installs its
// handlers when it is created; until then the calls do nothing.
#include <functional>

class AchievementsLink {
public:
    static void coin(int coin);
    static void reload();

    static void setCoinHandler(std::function<void(int)> handler);
    static void setReloadHandler(std::function<void()> handler);
};
