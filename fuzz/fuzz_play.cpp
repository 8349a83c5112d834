// Charts from outside, played: any text passes the playability check and then plays through the
// play harness for up to kMaxFrames frames without breaking an invariant of the play (a fatal
// assertion aborts, and libFuzzer keeps the input), and every note the play made is judged once.
//
// Input: one byte of play settings, then the chart text. Bit 0 autoplay (else nobody plays),
// bit 1 fixed base line, bits 2-3 the stage (play, test play, chart viewer), bits 4-7 the
// hi-speed setting (0 to 8) and, when bit 7 is set, a pause in the middle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/AchievementsLink.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/EditData.h"
#include "engine/core/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "support/PlayHarness.h"

namespace {
// Five seconds of play time after the count-in: the notes of the chart's first eight seconds
// (created three seconds ahead) come up.
constexpr int kMaxFrames = 360;
constexpr int kPauseAt = 150, kPauseFrames = 20;
const DS_STAGE kStages[] = {5, 5, 3, 4};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    gVazadeSetDebugOutput(nullptr);
    engine::FileUtils::getInstance().setWritablePath(fuzz::scratchDir());
    // No screen: a test play's adjusted chart is written at once.
    gSetCurrentScreenLayerLookup(nullptr);
    AchievementsLink::setCoinHandler(nullptr);
    AchievementsLink::setReloadHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t settings = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    BMPlayHarness::Options options;
    options.stage = kStages[(settings >> 2) & 3];
    options.fixedBar = (settings & 2) != 0;
    options.hiSpeed = ((settings >> 4) & 7) + ((settings & 0x80) ? 1 : 0);
    const bool pause = (settings & 0x80) != 0;
    {
        BMPlayHarness play(text, options);
        fuzz::check(gVazadeFindUnplayable(gVazadeData()).empty(), "the check leaves only playable rows");
        fuzz::check(gVazadeFindOutOfBounds(gVazadeData()).empty(), "the check leaves only values in bounds");
        fuzz::check(gVazadeFindCrowded(gVazadeData()).empty(), "the check leaves room for every note");
        play.setAutoplay((settings & 1) != 0);
        for (int frame = 0; frame < kMaxFrames && play.endStatus() == 0; ++frame) {
            // Once every note is judged only the wait for the end is left; a test play's end
            // (which stores the adjusted chart) is worth waiting for.
            if (options.stage != 3 && play.game() && play.game()->didGameFinish()) break;
            if (pause && frame == kPauseAt) play.setPaused(true);
            if (pause && frame == kPauseAt + kPauseFrames) play.setPaused(false);
            play.step();
            const Score* score = play.score();
            fuzz::check(score != nullptr, "the play keeps its score");
            fuzz::check(score->mJudged <= score->mCreated, "no note is judged twice");
            fuzz::check(score->mCount[0] + score->mCount[1] + score->mCount[2] + score->mCount[3] == score->mJudged,
                        "every judgement is counted once");
        }
    }
    // A clean test play stored its adjusted chart; the next input starts from none.
    if (options.stage == 3) EditData::setVazade("");
    return 0;
}
