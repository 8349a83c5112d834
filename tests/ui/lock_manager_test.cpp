/*
 * Checks the counted lock per category: lock() runs its callback under a hold, and the callback's
 * answer decides whether the hold ends at once (false) or stays until release() (true). While a
 * category is held, further lock() calls skip their callback. The log lines are checked too, as
 * they name the category and the job.
 */
#include <gtest/gtest.h>

#include "Classes/data/LockManager.h"
#include "engine/core/Log.h"

namespace {

// Each test has its own categories: the manager lives for the whole process.
class Locks : public ::testing::Test {
  protected:
    void TearDown() override { locks->clear(category); }
    LockManager* locks = LockManager::getInstance();
    // The running test's name serves as its category, so a hold left by one test cannot block
    // another.
    std::string category = ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

}  // namespace

TEST_F(Locks, FinishedWorkFreesTheCategoryAtOnce) {
    int runs = 0;
    locks->lock(category, "tap", [&] { return ++runs, false; });
    EXPECT_FALSE(locks->isLock(category));
    locks->lock(category, "tap", [&] { return ++runs, false; });
    EXPECT_EQ(runs, 2);
}

TEST_F(Locks, WorkThatGoesOnHoldsTheCategoryUntilReleased) {
    int runs = 0;
    engine::LogCapture log;
    locks->lock(category, "send", [&] { return ++runs, true; });
    EXPECT_TRUE(locks->isLock(category));
    // Held since the first call, so this one is refused and runs stays 1.
    locks->lock(category, "send", [&] { return ++runs, true; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.contains("!!\tlocked... " + category + ".send()"));
    locks->release(category);
    EXPECT_TRUE(log.contains("// lock::unlock → " + category + ".send()"));
    locks->lock(category, "send", [&] { return ++runs, false; });
    EXPECT_EQ(runs, 2);
}

TEST_F(Locks, CountsNeverGoBelowZeroAndClearForgetsThem) {
    locks->retain(category);
    // One retain against three releases: the count stops at 0, so the next retain gives 1 and not
    // -1.
    for (int i = 0; i < 3; ++i) locks->release(category);
    EXPECT_EQ(locks->getCount(category), 0);
    locks->retain(category);
    EXPECT_EQ(locks->getCount(category), 1);
    locks->retain(category);
    locks->clear(category);
    EXPECT_FALSE(locks->isLock(category));
    locks->release("never made");  // nothing to release: nothing happens
    EXPECT_EQ(locks->getCount("never made"), 0);
}

TEST_F(Locks, LogsEachStepOfAHold) {
    engine::LogCapture log;
    locks->lock(category, "onBack", [] { return false; });
    EXPECT_TRUE(log.contains("// lock::lock → " + category + ".onBack()"));
    EXPECT_TRUE(log.contains("// \tLockCategoryData::retain → " + category + ".onBack() 0→1"));
    EXPECT_TRUE(log.contains("// lock::lock fin..."));
    EXPECT_TRUE(log.contains("// \tLockCategoryData::release → " + category + ".onBack() 1→0"));
}
