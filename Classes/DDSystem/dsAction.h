#pragma once
// Actors: every play object with per-frame logic. Actors are linked intrusively into one list per
// category; the frame runs the categories in ascending order and deletes an actor as soon as its
// daAction() asks for it, so an actor may delete others (even its successor) during the pass.

// Actor category 0-9, a plain int. While the stage is paused only 0, 1, 8 and 9 run.
using DA_ACTOR = int;
constexpr DA_ACTOR DA_ACTOR_MAX = 10;
// The categories the game uses: clocks, fonts, colours and in-play menus; the note scheduler and
// the tutorial; the base line; the notes; the play background; the hit effects; the score keeper
// and its displays; the pause button, game over and pop-ups.
constexpr DA_ACTOR DA_SYSTEM = 0;
constexpr DA_ACTOR DA_SCHEDULER = 2;
constexpr DA_ACTOR DA_BASE_LINE = 3;
constexpr DA_ACTOR DA_NOTE = 4;
constexpr DA_ACTOR DA_BACKGROUND = 6;
constexpr DA_ACTOR DA_EFFECT = 7;
constexpr DA_ACTOR DA_SCORE = 8;
constexpr DA_ACTOR DA_OVERLAY = 9;

class DSAction {
  public:
    // Appends the actor at the tail of its category. The frame owns it from then on.
    explicit DSAction(DA_ACTOR category);
    // Unlinks the actor; if it was the one to be processed next, the pass moves on past it.
    virtual ~DSAction();
    DSAction(const DSAction&) = delete;
    DSAction& operator=(const DSAction&) = delete;

    // Called once per frame: exactly 1 keeps the actor, anything else deletes it after the call.
    virtual int daAction() = 0;

    // Forgets every actor without deleting any (the stage driver calls it before a stage builds).
    static void daActionInitial();
    // Runs one category.
    static void daActionProcess(DA_ACTOR category);
    // Deletes every actor of every category; destructors may delete other actors.
    static void daActionDispose();

    DA_ACTOR daCategory() const { return mCategory; }
    // The first actor of a category and the actor after this one (tests and debugging walks).
    static DSAction* daFirst(DA_ACTOR category);
    DSAction* daNext() const { return mNext; }

  private:
    static void daCheckCategory(DA_ACTOR category, const char* function);

    DA_ACTOR mCategory;
    DSAction* mNext = nullptr;
    DSAction* mPrev = nullptr;

    static DSAction* damBase[DA_ACTOR_MAX];
    static DSAction* damLast[DA_ACTOR_MAX];
    // The actor the running pass (or dispose) visits next.
    static DSAction* damSave;
};
