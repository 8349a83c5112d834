/*
 * Checks that a true condition makes the aborter record the place and formatted message before it
 * aborts, and makes the breaker print, while a false one does nothing.
 */
#include <gtest/gtest.h>

#include "Classes/DDSystem/ddSystem.h"
#include "Classes/platform/SmartBeatHelper.h"

TEST(ddAborterDeathTest, TrueConditionRecordsWhereAndMessageThenAborts) {
    // The stand-in reporter logs every item, so the child's standard error shows both keys.
    EXPECT_DEATH(ddAborter(true, "void f(int)", "Classes/x.cpp", 42, "row %d of %s", 7, "chart"),
                 "ddAbort = !!! ddAbort\\(\\) !!!\n : void f\\(int\\) : Classes/x.cpp : 42 \n"
                 "(.|\n)*abort_message = row 7 of chart");
}

namespace {
// Gives the line of the DD_ABORT_IF two lines below, since __LINE__ is taken where the macro
// expands; the distance must stay 2.
constexpr int kAbortLine = __LINE__ + 2;
void abortsWithRow(int row) {
    DD_ABORT_IF(row > 3, "row %d", row);
}
}  // namespace

TEST(ddAborterDeathTest, MacroRecordsTheCallersFunctionFileAndLine) {
    // Row 2 fails row > 3 and returns in the test process; row 9 aborts in the child that
    // EXPECT_DEATH starts.
    abortsWithRow(2);
    EXPECT_DEATH(abortsWithRow(9), "void \\{anonymous\\}::abortsWithRow\\(int\\) : .*tests/ddsystem/assert_test.cpp : "
                                   + std::to_string(kAbortLine) + " \n(.|\n)*abort_message = row 9");
}

TEST(ddAborter, FalseConditionReturnsAndRecordsNothing) {
    // Items kept from an earlier call would otherwise look like this call's.
    SmartBeatHelper::clearExtraData();
    ddAborter(false, "f", "file", 1, "never %s", "formatted");
    EXPECT_EQ(SmartBeatHelper::extraData("ddAbort"), "");
    EXPECT_EQ(SmartBeatHelper::extraData("abort_message"), "");
}

TEST(ddBreaker, PrintsOnlyWhenConditionHolds) {
    testing::internal::CaptureStdout();
    ddBreaker(false, "f", "file", 1, "hidden");
    ddBreaker(true, "f", "file", 1, "shown %d", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 3");
}
