#pragma once
// Per-category counters of work in progress. User actions that must not overlap a screen change
// or a running request go through lock(), which refuses them while their category is busy. The
// category is normally the current screen's job category name. Main thread only; in memory only.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class LockCategoryData {
  public:
    LockCategoryData(const std::string& category, const std::string& name);

    // count + 1.
    void retain();
    // count - 1, never below 0; true when the count is then 0.
    bool release();

    int count = 0;
    std::string category;
    std::string name;  // the action that took the category, empty when made by retain
};

class LockManager {
  public:
    // Created on first use, never destroyed.
    static LockManager* getInstance();

    // Runs fn under a hold on the category, unless the category is busy (then fn is not called).
    // fn returns false when its work is done (the hold is released at once) or true when the work
    // goes on and will call release(category) itself.
    void lock(const std::string& category, const std::string& name, const std::function<bool()>& fn);
    bool isLock(const std::string& category) const;
    // Creates the category if missing, then count + 1.
    void retain(const std::string& category);
    // count - 1 (not below 0) if the category exists.
    void release(const std::string& category);
    // Forgets the category and its count.
    void clear(const std::string& category);
    // The category's count; 0 when it does not exist.
    int getCount(const std::string& category) const;

  private:
    LockManager() = default;
    LockCategoryData& categoryData(const std::string& category, const std::string& name);

    std::unordered_map<std::string, std::unique_ptr<LockCategoryData>> mCategories;
};
