/*
 * Keeps a hold count per category and runs an action only while its category is free. lock takes a
 * hold, runs the action and gives the hold back at once when the action returns false; after true
 * the hold stays until release is called. Further retains stack, so two holds need two releases.
 */
#include "Classes/data/LockManager.h"

#include "engine/core/Log.h"

LockCategoryData::LockCategoryData(const std::string& category_, const std::string& name_)
    : category(category_), name(name_) {}

void LockCategoryData::retain() {
    const int before = count++;
    engine::log("// \tLockCategoryData::retain → %s.%s() %d→%d", category.c_str(), name.c_str(), before,
                count);
}

// An extra release is cut back to 0 and still returns true, so the result means "free now", not
// "freed by this call".
bool LockCategoryData::release() {
    const int before = count--;
    if (count < 0) count = 0;
    engine::log("// \tLockCategoryData::release → %s.%s() %d→%d", category.c_str(), name.c_str(), before,
                count);
    return count <= 0;
}

LockManager* LockManager::getInstance() {
    static LockManager* instance = new LockManager();
    return instance;
}

LockCategoryData& LockManager::categoryData(const std::string& category, const std::string& name) {
    auto& slot = mCategories[category];
    if (!slot) slot = std::make_unique<LockCategoryData>(category, name);
    return *slot;
}

void LockManager::lock(const std::string& category, const std::string& name,
                       const std::function<bool()>& fn) {
    // A refused action is dropped, not queued.
    if (isLock(category)) {
        engine::log("!!\tlocked... %s.%s()", category.c_str(), name.c_str());
        return;
    }
    engine::log("// lock::lock → %s.%s()", category.c_str(), name.c_str());
    // The record names the action holding it, so the unlock line tells what finished.
    categoryData(category, name).name = name;
    // Held before the action runs, so a nested lock on the same category is refused.
    retain(category);
    if (!fn || !fn()) {
        engine::log("// lock::lock fin...");
        release(category);
    }
}

bool LockManager::isLock(const std::string& category) const {
    auto it = mCategories.find(category);
    return it != mCategories.end() && it->second->count > 0;
}

void LockManager::retain(const std::string& category) {
    // The empty name is used only when the record is new; an existing name stays.
    categoryData(category, "").retain();
}

void LockManager::release(const std::string& category) {
    auto it = mCategories.find(category);
    if (it == mCategories.end()) return;
    LockCategoryData& data = *it->second;
    // Read before the count drops, so the unlock line is logged only when a held category becomes
    // free.
    const bool wasHeld = data.count > 0;
    if (data.release() && wasHeld) {
        engine::log("// lock::unlock → %s.%s()", data.category.c_str(), data.name.c_str());
    }
}

void LockManager::clear(const std::string& category) {
    // Drops all holds at once; a later release finds no record and returns.
    mCategories.erase(category);
}

int LockManager::getCount(const std::string& category) const {
    auto it = mCategories.find(category);
    return it == mCategories.end() ? 0 : it->second->count;
}
