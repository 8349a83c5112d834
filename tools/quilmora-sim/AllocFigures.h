#pragma once
// Heap allocation figures of a play for quilmora-sim --alloc-figures.
#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/dsAction.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "Classes/scene/YoutubeWebPlayer.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/json/Json.h"
#include "support/alloccount/AllocCount.h"
#include "tools/quilmora-sim/SimOptions.h"


// The heap allocations of the play's frames after the count-in, until the screen starts to end,
// by kind of frame: busy when a note or effect (an actor, a drawable or a note's touch region) was
// made in it or a note was judged; touch when a touch reached the game; report when the video
// page reported to the player; quiet otherwise. Quiet frames should allocate nothing.
class AllocFigures {
  public:
    AllocFigures(const std::string& logPath, const engine::headless::HeadlessHost& host) : mHost(host) {
        if (!logPath.empty()) {
            mLog.open(logPath);
            if (!mLog) simFail("cannot write " + logPath, SIM_EXIT_FAILED);
            mLog << "# frame kind cxx c\n";
        }
        mLive.reserve(4096);
        mBefore.reserve(4096);
    }

    // Called before each frame: whether this frame counts.
    void beforeFrame(long frame) {
        mCounting = playing();
        if (!mCounting) return;
        liveObjects(mBefore);
        mScore = progress();
        mPending = mHost.pendingInputCount();
        mReport = lastReport();
        alloccount::gFrame = frame;
        mStart = alloccount::counts();
        alloccount::setCounting(true);
    }

    void afterFrame(long frame) {
        if (!mCounting) return;
        alloccount::setCounting(false);
        const alloccount::Counts end = alloccount::counts();
        if (!playing()) return;  // the frame the ending began in
        const uint64_t cxx = end.cxx - mStart.cxx, c = end.c - mStart.c;
        liveObjects(mLive);
        bool busy = progress() != mScore;
        for (std::size_t i = 0; i < mLive.size() && !busy; ++i)
            busy = !std::binary_search(mBefore.begin(), mBefore.end(), mLive[i]);
        const int kind = busy                                  ? 0
                         : mHost.pendingInputCount() != mPending ? 1
                         : lastReport() != mReport               ? 2
                                                                 : 3;
        Kind& k = mKinds[kind];
        ++k.frames;
        k.cxx += cxx;
        k.c += c;
        k.cxxMax = std::max(k.cxxMax, cxx);
        k.cMax = std::max(k.cMax, c);
        if (cxx) ++k.framesWithCxx;
        if (mLog) mLog << frame << ' ' << kKindNames[kind] << ' ' << cxx << ' ' << c << '\n';
    }

    Json::object result() const {
        Json::object out;
        for (int i = 0; i < 4; ++i) out[kKindNames[i]] = mKinds[i].json();
        return out;
    }

  private:
    static constexpr const char* kKindNames[4] = {"busy", "touch", "report", "quiet"};
    struct Kind {
        long frames = 0, framesWithCxx = 0;
        uint64_t cxx = 0, c = 0, cxxMax = 0, cMax = 0;
        Json::object json() const {
            const double n = frames ? double(frames) : 1.0;
            return {{"frames", int(frames)},         {"cxx_per_frame", double(cxx) / n},
                    {"cxx_max", double(cxxMax)},     {"frames_with_cxx", int(framesWithCxx)},
                    {"c_per_frame", double(c) / n}, {"c_max", double(cMax)}};
        }
    };

    static bool playing() {
        const auto* screen = dynamic_cast<RuraZizoredorScene*>(ContextLayer::sContextLayer);
        return screen && !screen->isEnding() && DDMusicPlayer::sMU &&
               DDMusicPlayer::sMU->mState == DDMusicPlayer::kPlaying;
    }
    static std::pair<int, int> progress() {
        if (!Score::sThis) return {0, 0};
        return {Score::sThis->mCreated, Score::sThis->mJudged};
    }
    // What the page's reports set in the player.
    static std::pair<float, int> lastReport() {
        const YoutubeWebPlayer* player = YoutubeWebPlayer::sInstance;
        if (!player) return {0.0f, 0};
        return {player->getCurrentTime(), player->getPlayerState()};
    }
    // Every actor and drawable of the stage, sorted.
    static void liveObjects(std::vector<const void*>& out) {
        out.clear();
        for (DA_ACTOR category = 0; category < DA_ACTOR_MAX; ++category)
            for (DSAction* a = DSAction::daFirst(category); a; a = a->daNext()) out.push_back(a);
        // A note makes its touch region when it comes near the line.
        for (DSAction* a = DSAction::daFirst(DA_NOTE); a; a = a->daNext())
            if (auto* note = dynamic_cast<BMNoteBase*>(a); note && note->mRegion)
                out.push_back(note->mRegion);
        if (DSVision* vision = DSVision::dvmThis)
            for (DV_CARD card = 0; card < DV_CARD_MAX; ++card)
                for (DVDraw* d = vision->dvFirst(card); d; d = d->dvdNext()) out.push_back(d);
        std::sort(out.begin(), out.end());
    }

    const engine::headless::HeadlessHost& mHost;
    std::ofstream mLog;
    std::vector<const void*> mLive, mBefore;
    std::pair<int, int> mScore;
    std::size_t mPending = 0;
    std::pair<float, int> mReport;
    alloccount::Counts mStart;
    bool mCounting = false;
    Kind mKinds[4];
};
