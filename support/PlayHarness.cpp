#include "support/PlayHarness.h"


#include <algorithm>
#include <cmath>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/DDSystem/ddSystem.h"
#include "Classes/DDSystem/ddTimer.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/DDSystem/dvSetup.h"
#include "Classes/DDSystem/dvVision.h"
#include "Classes/Game/Effect/effOXLauncher.h"
#include "Classes/Game/ddGame.h"
#include "Classes/GameBM/GameBm.h"
#include "Classes/GameBM/Note/bmNoteBase.h"
#include "Classes/GameBM/Note/bmNoteFlick.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/GameBM/bmBaseLine.h"
#include "Classes/GameBM/Stage/PlayAssembly.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/GameSetting.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

BMPlayHarness* BMPlayHarness::sThis = nullptr;

// Music clock.

void BMVirtualMusic::muStatePlay() {
    mLast = mTime;
    mTime = ddStageTimerPassage();
}

void BMVirtualMusic::muPlay() {
    if (mState == kPlaying) return;
    mState = kPlaying;
    ddStageTimerInitial(mTime);
}

void BMVirtualMusic::muStop() {
    mState = kStopped;
    mTime = mLast = 0;
    ddStageTimerInitial(0);
}

void BMVirtualMusic::muSeek(float s) {
    mTime = mLast = std::max(s, 0.0f);
    ddStageTimerInitial(mTime);
}

void BMVirtualMusic::muPause() {
    if (mState == kPaused) return;
    mState = kPaused;
    ddStageTimerInitial(mTime);
}

// The stage.

namespace {

class BMHarnessStage : public DDStroke {
  public:
    BMHarnessStage(bool draw, int skin) : mDraw(draw), mSkin(skin) { mVision = new DSVision(); }
    ~BMHarnessStage() override {
        EOXLauncher::gDispose();
        delete mVision;
        mVision = nullptr;
    }
    // The play stage's set-up; the pictures and fonts only when the play is drawn.
    void dsCreateObject() override {
        new GameBm();
        if (mDraw) gpAppendNotePictures();
        gpLaunchEffects(mSkin);
        if (mDraw) gpCreateScoreFonts();
        // The play has no video: a silent clock takes over the video clock's count-in.
        DDMusicPlayer* video = DDMusicPlayer::sMU;
        if (video && !gViewerMode()) {
            const float calibration = video->mCalibration, start = video->mTime;
            delete video;
            BMVirtualMusic* music = new BMVirtualMusic();
            music->mCalibration = calibration;
            music->DDMusicPlayer::muPlay(start);
        }
    }
    void dsDeleteObject() override { gpRemoveNotePictures(); }

  private:
    bool mDraw;
    int mSkin;
};

// How the running harness draws its stage, and the player's settings it replaced for its play.
struct HarnessSettings {
    bool draw = false;
    int skin = 0;
    int speedBefore = 0, calibrateBefore = 0;
    bool movebarBefore = false;
};
HarnessSettings gSettings;

const void* fingerTouch(int finger) {
    static const int kIds[5] = {0, 1, 2, 3, 4};
    return &kIds[std::clamp(finger, 0, 4)];
}

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

BMPlayHarness::BMPlayHarness(const std::string& chartText, const Options& options) : mOptions(options) {
    DD_ABORT_IF(sThis != nullptr, "duplicate");
    sThis = this;
    if (options.clock) {
        mClock = options.clock;
    } else {
        mOwnClock = std::make_unique<engine::ManualClock>(0.0);
        mScope = std::make_unique<engine::ScopedClock>(*mOwnClock);
        mClock = mOwnClock.get();
    }
    mStartTime = mClock->now();
    gSettings = {options.draw, options.skin, GameSetting::getSpeed(), GameSetting::getCalibrate(),
                 GameSetting::getMovebar()};
    // The play reads these from the player's settings, as a real play does.
    GameSetting::setSpeed(options.hiSpeed);
    GameSetting::setCalibrate(options.calibrateMs);
    GameSetting::setMovebar(options.fixedBar);
    DDPlayLinks& links = ddPlayLinks();
    links.makeStage = [](DS_STAGE) -> DDStroke* { return new BMHarnessStage(gSettings.draw, gSettings.skin); };
    links.endScreen = [](int status) {
        if (sThis && !sThis->mEndStatus) sThis->mEndStatus = status;
    };
    // The game over pop-up pauses the stage; the harness only notes it.
    links.makeGameOver = [] {
        if (sThis) sThis->mGameOver = true;
        if (DDStroke::dsmThis) DDStroke::dsmThis->mPause = true;
    };
    const engine::Size frame = ddViewFrameSize();
    mSavedFrameW = frame.width;
    mSavedFrameH = frame.height;
    mSavedSearchPaths = engine::FileUtils::getInstance().getSearchPaths();
    if (options.screenWidth > 0 && options.screenHeight > 0)
        ddViewSetFrameSize(float(options.screenWidth), float(options.screenHeight));
    if (options.draw) {
        // The picture set depends on the frame width, so the paths follow the frame size.
        if (options.installRender) {
            ddResourceAddSearchPaths();
            ddRenderInstall();
        }
        const engine::Size size = ddViewFrameSize();
        glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    }

    gVazadeDecode(chartText);
    if (options.validate) gVazadeValidate(gVazadeData());
    gSetupHiSpeedCo(options.hiSpeed);
    BMNoteBase::sNoteMap.clear();
    // Successive plays in one process start alike.
    BMNoteCurve::mRandomOffsetX = 0;
    RuraZizoredorInitial();
    RuraZizoredorSetView(options.stage);
}

BMPlayHarness::~BMPlayHarness() {
    RuraZizoredorDispose();
    engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
    engine::AutoreleasePool::current().drain();
    BMNoteBase::sNoteMap.clear();
    ddPlayLinks() = DDPlayLinks();
    GameSetting::setSpeed(gSettings.speedBefore);
    GameSetting::setCalibrate(gSettings.calibrateBefore);
    GameSetting::setMovebar(gSettings.movebarBefore);
    // The GL layer's program belongs to the caller's context, which may go with the play.
    if (mOptions.draw) DDGLHelper::release();
    engine::FileUtils::getInstance().setSearchPaths(mSavedSearchPaths);
    ddViewSetFrameSize(mSavedFrameW, mSavedFrameH);
    sThis = nullptr;
}

float BMPlayHarness::playTime() const {
    return BMNoteBase::ntPlayTime();
}

Score* BMPlayHarness::score() const {
    return Score::sThis;
}

GameBm* BMPlayHarness::game() const {
    return GameBm::sThis;
}

std::vector<BMNoteBase*> BMPlayHarness::liveNotes() const {
    std::vector<BMNoteBase*> notes;
    for (DSAction* a = DSAction::daFirst(DA_NOTE); a; a = a->daNext())
        if (BMNoteBase* note = dynamic_cast<BMNoteBase*>(a)) notes.push_back(note);
    return notes;
}

DCvec BMPlayHarness::lineField(int position) {
    const DCvec local(160 - (float(position) * 0.328125f + 34), 0, 0);
    return BMNoteBase::ntToField(local);
}

void BMPlayHarness::touchDown(int finger, float t, const DCvec& field) {
    mTouches.push_back({t, 0, finger, field});
}
void BMPlayHarness::touchMove(int finger, float t, const DCvec& field) {
    mTouches.push_back({t, 1, finger, field});
}
void BMPlayHarness::touchUp(int finger, float t, const DCvec& field) {
    mTouches.push_back({t, 2, finger, field});
}
void BMPlayHarness::tap(int finger, float t, const DCvec& field) {
    touchDown(finger, t, field);
    touchUp(finger, t + 2 * kFrame, field);
}

void BMPlayHarness::setPaused(bool paused) {
    if (DDStroke::dsmThis) DDStroke::dsmThis->mPause = paused;
    if (!DDMusicPlayer::sMU) return;
    if (paused)
        DDMusicPlayer::sMU->muPause();
    else
        DDMusicPlayer::sMU->muPlay();
}

namespace {
bool musicRunning() {
    const DDMusicPlayer* mu = DDMusicPlayer::sMU;
    return mu && (mu->mState == DDMusicPlayer::kPlaying || mu->mState == DDMusicPlayer::kPreparing);
}

// The play time the coming frame will read, once the frame's time is set: the virtual music
// runs on the stage clock; paused it stands.
double comingPlayTime() {
    const DDMusicPlayer* mu = DDMusicPlayer::sMU;
    if (!musicRunning()) return BMNoteBase::ntPlayTime();
    return double(ddStageTimerPassage()) + double(mu->mCalibration);
}

// The engine clock instant at which the coming frame's play time reads `playTime` (paused, a
// touch counts as at the frame).
double instantOfPlayTime(float playTime) {
    const double frameAt = ddClockReadingAt();
    if (!musicRunning()) return frameAt;
    return frameAt + (double(playTime) - comingPlayTime());
}
}  // namespace

void BMPlayHarness::deliverTouch(int kind, int finger, const DCvec& field, float playTime) {
    const DITouchList list{{fingerTouch(finger), engine::Vec2(field.x - gTouchWofs, field.y - gTouchHofs),
                            instantOfPlayTime(playTime)}};
    switch (kind) {
        case 0:
            DITouch::touchesBegan(list);
            break;
        case 1:
            DITouch::touchesMoved(list);
            break;
        default:
            DITouch::touchesEnded(list);
            break;
    }
}

void BMPlayHarness::deliver(const Touch& touch) {
    deliverTouch(touch.kind, touch.finger, touch.field, touch.at);
}

void BMPlayHarness::deliverDue() {
    // The play time the coming frame will have: touches due by then arrive before it (a touch
    // between two frames reaches the later one, stamped with its own instant).
    const double next = comingPlayTime() + 1e-5;
    std::stable_sort(mTouches.begin(), mTouches.end(),
                     [](const Touch& a, const Touch& b) { return a.at < b.at; });
    size_t n = 0;
    while (n < mTouches.size() && mTouches[n].at <= next) deliver(mTouches[n++]);
    mTouches.erase(mTouches.begin(), mTouches.begin() + long(n));
}

void BMPlayHarness::autoplay() {
    using Kind = engine::headless::InputEvent::Kind;
    mBotTouches.clear();
    mBot.plan(gNextPlayTime(), mBotTouches);
    for (const BotTouch& t : mBotTouches)
        deliverTouch(t.kind == Kind::TOUCH_DOWN ? 0 : t.kind == Kind::TOUCH_MOVE ? 1 : 2, t.finger, t.field, t.playTime);
}

void BMPlayHarness::beginFrame() {
    mClock->setNow(mStartTime + double(mFrames + 1) / 60.0);
    deliverDue();
    if (mAutoplay) autoplay();
    DITouch::touchStrokeIntro();
}

void BMPlayHarness::runActors() {
    DDStroke::dsStrokeActions();
}

void BMPlayHarness::runDrawing() {
    if (!mOptions.draw) return;
    // The whole screen is the play's: a fresh frame, then every card with the depth test on.
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DDGLHelper::getInstance()->beforDraw();
    DDStroke::dsProcessVision();
    DDGLHelper::getInstance()->afterDraw();
}

void BMPlayHarness::endFrame() {
    DITouch::touchStrokeOutro();
    engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
    // What the frame autoreleased (textures, labels) goes now, as after the engine's own frame.
    engine::AutoreleasePool::current().drain();
    ++mFrames;
}

void BMPlayHarness::step() {
    beginFrame();
    runActors();
    runDrawing();
    endFrame();
}

int BMPlayHarness::stepUntil(float t, int maxFrames) {
    int n = 0;
    while (playTime() < t && n < maxFrames) {
        step();
        ++n;
    }
    return n;
}
