/*
 * Passes coin changes and store reloads to whichever handlers are installed, and ignores them
 * while there are none.
 */
#include "Classes/data/AchievementsLink.h"

#include <utility>

namespace {
// Held in a function so that it is constructed on first use, whatever order the program's static
// objects start in.
std::function<void(int)>& coinHandler() {
    static std::function<void(int)> handler;
    return handler;
}
std::function<void()>& reloadHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void AchievementsLink::coin(int coin) {
    if (coinHandler()) coinHandler()(coin);
}

void AchievementsLink::reload() {
    if (reloadHandler()) reloadHandler()();
}

void AchievementsLink::setCoinHandler(std::function<void(int)> handler) { coinHandler() = std::move(handler); }

void AchievementsLink::setReloadHandler(std::function<void()> handler) { reloadHandler() = std::move(handler); }
