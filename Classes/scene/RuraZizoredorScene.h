#pragma once
// The engine scene that hosts one play screen. It starts the game system for a stage, feeds it the
// touches, runs exactly one game frame inside its own render command each time the engine draws,
// runs the work queued for after the frame, and at the end fades out, disposes of the game system
// between frames and opens the next screen chosen from the stage, the sub-category and the end
// status.
#include <deque>
#include <functional>
#include <string>

#include "Classes/DDSystem/RuraZizoredorTypes.h"
#include "Classes/GameBM/Score/Score.h"
#include "Classes/ui/ContextLayer.h"
#include "engine/render/Renderer.h"

class DDGLHelper;
class VazadeData;
namespace engine {
class Scene;
}

// Where the user came from: 0 normal entry, 1 the first-run tutorial flow, 2 the settings menu.
using SUB_CATEGORY = int;
// How a play screen ended: 1 finished, 2 game over, 3 quit or cancelled, 4 back, 5 go on.
using END_STATUS = int;

// What the last ended play screen handed on (the result screen gets the same Scores).
struct PlayHandOver {
    DS_STAGE stage = 0;
    SUB_CATEGORY sub = 0;
    END_STATUS status = 0;
    Scores scores;
    // Whether a score keeper existed when the totals were copied.
    bool hadScore = false;
    // The job category name of the screen that followed.
    std::string nextScene;
};

class RuraZizoredorScene : public ContextLayer {
  public:
    static constexpr int kLayerTag = 10;

    // An engine scene holding the play layer (z-order 0, tag 10), for the engine's replace-scene call.
    static engine::Scene* createScene(DS_STAGE stage, SUB_CATEGORY sub, VazadeData* data);
    static RuraZizoredorScene* create(DS_STAGE stage, SUB_CATEGORY sub, VazadeData* data);

    ~RuraZizoredorScene() override;
    void onExit() override;
    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;
    void initContext() override;
    void onBack() override;
    using ContextLayer::init;
    virtual bool init(DS_STAGE stage, SUB_CATEGORY sub, VazadeData* data);

    // Queues a callback to run after the next game frame.
    void addEvent(std::function<void()> event);
    // Ends the play screen: fade out, copy the score, dispose of the game system between frames,
    // open the next screen. Does nothing when the screen on show is not a play screen, or when it
    // is already ending.
    static void transitScene(END_STATUS status);
    // The screen that follows a play screen (the default selection screen when the chosen one
    // cannot be made).
    static engine::Scene* nextScene(DS_STAGE stage, SUB_CATEGORY sub, END_STATUS status, VazadeData* data,
                                    const Scores& scores);

    DS_STAGE getStage() const { return mStage; }
    SUB_CATEGORY getSubCategory() const { return mSub; }
    bool isReady() const { return mReady; }
    bool isEnding() const { return mEnding; }
    std::size_t pendingEvents() const { return mEvents.size(); }

    // The hand-over of the last play screen that ended.
    static const PlayHandOver& lastHandOver();

    // Fills in the game system's entries that the play host owns (ending the screen, the record's
    // duration).
    static void installPlayLinks();

  protected:
    RuraZizoredorScene() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

  private:
    void onDrawPrimitives();
    void runEvents();
    void installTouchListener();
    void endAfterFade(END_STATUS status);

    DS_STAGE mStage = 0;
    SUB_CATEGORY mSub = 0;
    bool mReady = false;
    bool mEnding = false;
    engine::CustomCommand mCommand;
    DDGLHelper* mGLHelper = nullptr;
    std::deque<std::function<void()>> mEvents;
};
