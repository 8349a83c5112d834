/*
 * Carries one play from setup to the next screen. init() stores the stage and the chart record,
 * initContext() builds the game and then sets mReady, and from there draw() queues a render
 * command whose callback runs the game between saving and restoring the GL state. Events queued
 * with addEvent() run at the end of that callback. transitScene() ends the play: a fade, the
 * hand-over of the scores, the disposal of the game as such an event, and at last the scene change
 * on the main thread. mReady gates drawing and the back key, and mEnding lets a single ending
 * through.
 */
#include "Classes/scene/RuraZizoredorScene.h"

#include <typeinfo>

#include "Classes/DDSystem/RuraZizoredor.h"
#include "Classes/DDSystem/ddAudio.h"
#include "Classes/DDSystem/ddGLHelper.h"
#include "Classes/DDSystem/ddPlayLinks.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/DDSystem/diTouch.h"
#include "Classes/GameBM/Stage/S90GamePlay.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/LockManager.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/EditSelectScene.h"
#include "Classes/screens/ResultScene.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/screens/SettingMenuScene.h"
#include "Classes/screens/TutorialScreens.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"


namespace {
// Outlives the play screen, so lastHandOver() still answers after the screen is gone; the next
// play's end overwrites it.
PlayHandOver sHandOver;

constexpr float kFadeInSeconds = 0.66f;
constexpr float kFadeOutSeconds = 0.3f;
// The footer tab of the play charts on the selection screen.
constexpr int kTabPlay = 1;

// Null when there is no context layer or when it is another kind of screen, so a late request to
// end a play finds nothing to end.
RuraZizoredorScene* currentPlayScreen() {
    return dynamic_cast<RuraZizoredorScene*>(ContextLayer::sContextLayer);
}
}  // namespace

const PlayHandOver& RuraZizoredorScene::lastHandOver() {
    return sHandOver;
}

engine::Scene* RuraZizoredorScene::createScene(DS_STAGE stage, SUB_CATEGORY sub, VazadeData* data) {
    engine::log("RuraZizoredorScene::createScene");
    engine::Scene* scene = engine::Scene::create();
    RuraZizoredorScene* layer = create(stage, sub, data);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer, 0, kLayerTag);
    return scene;
}

RuraZizoredorScene* RuraZizoredorScene::create(DS_STAGE stage, SUB_CATEGORY sub, VazadeData* data) {
    return engine::createAutoreleased<RuraZizoredorScene>(stage, sub, data);
}

bool RuraZizoredorScene::init(DS_STAGE stage, SUB_CATEGORY sub, VazadeData* data) {
    engine::log("RuraZizoredorScene::init");
    mStage = stage;
    mSub = sub;
    // The record is held by S90GamePlay, not by this screen; the ending reads it back from there
    // to choose the next screen.
    S90GamePlay::gpSetRecord(data);
    mReady = false;
    DDGLHelper::release();
    engine::log("RuraZizoredorScene::init fin");
    return initWithInfo(true, engine::Color4B(0, 0, 0, 0));
}

RuraZizoredorScene::~RuraZizoredorScene() {
    // The draw callback and the events queued by this class capture this, so they go with the
    // screen.
    mEvents.clear();
    mCommand.func = nullptr;
}

// The event waits for the end of the next drawn frame, when the game's own step is over. While
// mReady is false nothing is drawn, and the queue stands still.
void RuraZizoredorScene::addEvent(std::function<void()> event) {
    mEvents.push_back(std::move(event));
}

void RuraZizoredorScene::installTouchListener() {
    engine::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(diCreateTouchListener(), this);
}

void RuraZizoredorScene::initContext() {
    engine::log("RuraZizoredorScene::initContext");
    installTouchListener();
    mGLHelper = DDGLHelper::getInstance();
    engine::log("RuraZizoredorScene::initContext setGLProgram");
    RuraZizoredorInitial();
    engine::log("RuraZizoredorScene::initContext RuraZizoredorInitial");
    RuraZizoredorSetView(mStage);
    engine::log("RuraZizoredorScene::initContext RuraZizoredorSetView");
    // Set only after the game and its view are built: until then draw() and onBack() return at
    // once, so no frame can run a half-built game.
    mReady = true;
    // The name is copied into the callback, so the release after the 0.66 second fade uses exactly
    // the name that was retained.
    const std::string category = getMyJobCategoryName();
    LockManager::getInstance()->retain(category);
    fadeIn(kFadeInSeconds, [category] { LockManager::getInstance()->release(category); });
    engine::log("RuraZizoredorScene::initContext fin");
}

void RuraZizoredorScene::draw(engine::Renderer& renderer, const engine::Mat4& transform) {
    if (!mReady) return;
    // The renderer gets a pointer and runs the command later, so the command is a member and not a
    // local. Its callback is set once and reused in later frames.
    mCommand.init(getGlobalZOrder(), transform);
    if (!mCommand.func) mCommand.func = [this] { onDrawPrimitives(); };
    renderer.addCommand(&mCommand);
}

void RuraZizoredorScene::onDrawPrimitives() {
    GLint viewport[4];
    GLint framebuffer = 0;
    GLint program = 0;
    GLint arrayBuffer = 0;
    GLint depthFunc = GL_LESS;
    GLint arrays[3] = {0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    // Only arrays 0 to 2 are remembered; if the game's drawing comes to switch a higher one, it
    // needs saving here as well.
    for (GLuint a = 0; a < 3; ++a) glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &arrays[a]);
    engine::MatrixStacks& stacks = engine::MatrixStacks::get();
    stacks.push(engine::MatrixStackType::MODELVIEW);
    stacks.push(engine::MatrixStackType::PROJECTION);
    stacks.push(engine::MatrixStackType::TEXTURE);

    // The rest of the app lays out in another design resolution.
    RuraZizoredor::ddSetDesignResolutionSize();
    if (mGLHelper && mGLHelper->program()) glUseProgram(mGLHelper->program()->getProgram());
    // The engine's layers and sprites draw from other arrays (colour on, texture coordinates off)
    // and may leave a buffer bound: the game draws position and texture coordinates from client
    // memory, every field depth equal or nearer passing.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(engine::GLProgram::ATTRIB_POSITION);
    glEnableVertexAttribArray(engine::GLProgram::ATTRIB_TEX_COORD);
    glDisableVertexAttribArray(engine::GLProgram::ATTRIB_COLOR);
    glDepthFunc(GL_LEQUAL);
    // The engine's draws before this one went through GL behind the cache's back.
    engine::GLStateCache::invalidate();
    if (mGLHelper) mGLHelper->beforDraw();
    // The game advances from inside the render pass, so it moves only in frames for which draw()
    // queued the command.
    RuraZizoredorProcess();
    if (mGLHelper) mGLHelper->afterDraw();

    // Each push above has its pop here, so matrix changes made by the game do not reach the
    // engine's next draw.
    stacks.pop(engine::MatrixStackType::TEXTURE);
    stacks.pop(engine::MatrixStackType::PROJECTION);
    stacks.pop(engine::MatrixStackType::MODELVIEW);
    glUseProgram(GLuint(program));
    // This brings back which arrays are enabled, not the pointers they read from.
    for (GLuint a = 0; a < 3; ++a) {
        if (arrays[a]) glEnableVertexAttribArray(a);
        else glDisableVertexAttribArray(a);
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    glDepthFunc(GLenum(depthFunc));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The game's GL code bound textures and programs behind the engine's back: the next engine
    // draw must reach GL again.
    engine::GLStateCache::invalidate();
    engine::GLStateCache::bindTexture2D(engine::GLStateCache::kUnknownName);

    // Kept last: an event may dispose the game, which must not happen while the game's step is
    // running, and it finds the engine's GL state restored.
    runEvents();
}

void RuraZizoredorScene::runEvents() {
    // Callbacks queued by a callback run in the same pass.
    while (!mEvents.empty()) {
        // Moved out and removed before the call, since the event may append to the queue. An event
        // that always queued itself again would keep this loop from ending.
        std::function<void()> event = std::move(mEvents.front());
        mEvents.pop_front();
        event();
    }
}

void RuraZizoredorScene::onBack() {
    if (!mReady) return;
    // The viewer has no pause: back leaves it.
    if (mStage == DS_STAGE_VIEWER) {
        // Status 4 makes nextScene() open the selection screen on the chart that was being viewed.
        transitScene(4);
    } else {
        ddPauseStage(mStage);
    }
}

void RuraZizoredorScene::onExit() {
    // Cleared before the base class leaves, so no new frame or back key reaches the game from here
    // on.
    mReady = false;
    ContextLayer::onExit();
}

// Static, and the screen is looked up inside the posted task, because the current screen may have
// changed by the time it runs.
void RuraZizoredorScene::transitScene(END_STATUS status) {
    ddRunOnMainThread([status] {
        RuraZizoredorScene* screen = currentPlayScreen();
        // A second end (a player error during the fade of a quit, say) would dispose twice and
        // open two screens.
        if (!screen || screen->mEnding) return;
        screen->mEnding = true;
        LockManager::getInstance()->retain(screen->getMyJobCategoryName());
        screen->fadeOut(kFadeOutSeconds, [screen, status] { screen->endAfterFade(status); });
    });
}

// Runs when the fade-out is over. The scores are copied first, then the game is disposed, then the
// next screen is built; each later step relies on the one before.
void RuraZizoredorScene::endAfterFade(END_STATUS status) {
    PlayHandOver handOver;
    handOver.stage = mStage;
    handOver.sub = mSub;
    handOver.status = status;
    if (Score::sThis) {
        // The totals freeze here: the end-of-play bonuses belong to a finished or failed play.
        if (status == 1 || status == 2) Score::sThis->scSetResult();
        handOver.scores = Score::sThis->scGetScores(status);
        handOver.hadScore = true;
    } else {
        // Without a score object only these two flags can be told from the status: 2 gives failed,
        // and 3, a quit, gives neither.
        handOver.scores.cleared = status == 1;
        handOver.scores.failed = status == 2;
    }
    // The task below takes the scores from this copy, because the game has been disposed by then.
    sHandOver = handOver;
    // No touch or key reaches the ending screen.
    engine::EventDispatcher::getInstance()->removeAllEventListeners();
    // Queued rather than done at once, so that the disposal falls after a complete step of the
    // game and not in the middle of one.
    addEvent([this, status] {
        RuraZizoredorDispose();
        retain();  // until the next screen replaces this one
        ddRunOnMainThread([this, status] {
            engine::Director* director = engine::Director::getInstance();
            // The game switched to its own design resolution while drawing; this must be set back
            // before the next screen is created, as that screen lays itself out by it.
            director->setDesignResolutionSize(1080, 1920, engine::ResolutionPolicy::FIXED_WIDTH);
            engine::Scene* next = nextScene(mStage, mSub, status, S90GamePlay::gpRecord(), sHandOver.scores);
            // The name is recorded only if creating the next screen has already made another layer
            // current; otherwise nextScene keeps its default.
            if (ContextLayer::sContextLayer && ContextLayer::sContextLayer != this) {
                sHandOver.nextScene = ContextLayer::sContextLayer->getMyJobCategoryName();
            }
            if (next) director->replaceScene(next);
            // Balances the retain() above. It may destroy this screen, so nothing after it may
            // touch a member.
            release();
        });
    });
}

// Chooses by stage first, then by status or sub. A combination without a screen of its own leaves
// next null and falls through to the last lines: a viewer ending with status 1, for example, opens
// the selection screen with no chart chosen.
engine::Scene* RuraZizoredorScene::nextScene(DS_STAGE stage, SUB_CATEGORY sub, END_STATUS status,
                                             VazadeData* data, const Scores& scores) {
    // The record may be null; the chart id is then empty.
    const std::string chartId = data ? data->vazade_id : std::string();
    engine::Scene* next = nullptr;
    switch (stage) {
        case DS_STAGE_TUTORIAL:
            if (sub == 2) next = SettingMenuScene::createScene();
            else if (sub == 1) next = TutorialEndScene::createScene();
            break;
        case DS_STAGE_TEST_PLAY:
            // Only a cleared test play shows a result; failing or quitting goes straight back to
            // the edit list.
            next = status == 1 ? ResultScene::createScene(3, data, scores) : EditSelectScene::createScene();
            break;
        case DS_STAGE_VIEWER:
            if (status == 4) next = SelectScene::createScene(kTabPlay, "", chartId);
            else if (status == 5) next = RuraZizoredorScene::createScene(5, 0, data);
            break;
        case DS_STAGE_PLAY:
            if (status == 3) {
                // A quit play is not charged: the coin transaction of this play is cancelled,
                // without waiting for the answer.
                QMWebAPI* api = QMWebAPI::create();
                api->rollback_coin();
                api->submit(nullptr);
                next = SelectScene::createScene(kTabPlay, "", chartId);
            } else {
                // A failed play comes here too: for this stage every status but 3 shows the
                // result.
                next = ResultScene::createScene(5, data, scores);
            }
            break;
        case DS_STAGE_RECORD:
            next = EditSelectScene::createScene();
            break;
        case DS_STAGE_CALIBRATION:
            if (sub == 2) next = SettingMenuScene::createScene();
            else if (sub == 1) next = TutorialStartScene::createScene();
            break;
        default:
            break;
    }
    // Also catches a createScene() that returned null, so a screen that could not be built still
    // leads somewhere.
    if (!next) next = SelectScene::createScene(kTabPlay, "", "");
    return next;
}
