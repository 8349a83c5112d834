#pragma once
// Hit-effect launchers: each stage registers launchers by effect kind, and a note launches every
// effect of one kind at its field position with a scale, without knowing which effects exist.
#include "Classes/DDSystem/dcMath.h"

// The moment an effect marks (a plain int): 0 miss or drop, 1 discarded recorded note,
// 2 hit, 3 trace held.
using OX_TYPE = int;
constexpr OX_TYPE OX_TYPE_MAX = 4;
// Miss marks, the red mark of a refused recorded note, hit effects, trace-hold effects.
constexpr OX_TYPE OX_MISS = 0;
constexpr OX_TYPE OX_REFUSED = 1;
constexpr OX_TYPE OX_HIT = 2;
constexpr OX_TYPE OX_HOLD = 3;

class EOXLauncher {
  public:
    static constexpr int kSlotsPerType = 5;
    static constexpr int kSlots = OX_TYPE_MAX * kSlotsPerType;

    // Registers in the first free slot of its kind; a sixth launcher of one kind is fatal.
    explicit EOXLauncher(OX_TYPE type);
    virtual ~EOXLauncher();
    EOXLauncher(const EOXLauncher&) = delete;
    EOXLauncher& operator=(const EOXLauncher&) = delete;

    // Creates one effect.
    virtual void eoxCreate(DCvec& position, float scale) = 0;

    OX_TYPE eoxType() const { return mType; }
    int eoxSlot() const { return mSlot; }

    // sCo := 1; all slots must be empty.
    static void gInitial();
    // sCo := 1; deletes every registered launcher.
    static void gDispose();
    // Runs the launchers of one kind, slots 0 to 4 in order.
    static void gLaunch(OX_TYPE type, DCvec position, float scale);

    static EOXLauncher* sThis[kSlots];
    // The global effect scale.
    static float sCo;

  private:
    OX_TYPE mType;
    int mSlot;
};

class EOXLaunchMiss : public EOXLauncher {
  public:
    EOXLaunchMiss() : EOXLauncher(OX_MISS) {}
    void eoxCreate(DCvec& position, float scale) override;
};

// The red miss mark of a refused recorded note.
class EOXLaunchRedMiss : public EOXLauncher {
  public:
    EOXLaunchRedMiss() : EOXLauncher(OX_REFUSED) {}
    void eoxCreate(DCvec& position, float scale) override;
};

class EOXLaunchSimple : public EOXLauncher {
  public:
    EOXLaunchSimple() : EOXLauncher(OX_HIT) {}
    void eoxCreate(DCvec& position, float scale) override;
};

class EOXLaunchBubble : public EOXLauncher {
  public:
    explicit EOXLaunchBubble(int generation) : EOXLauncher(OX_HIT), mGeneration(generation) {}
    void eoxCreate(DCvec& position, float scale) override;

  private:
    int mGeneration;
};

class EOXLaunchNeonO : public EOXLauncher {
  public:
    EOXLaunchNeonO() : EOXLauncher(OX_HIT) {}
    void eoxCreate(DCvec& position, float scale) override;
};

class EOXLaunchTone : public EOXLauncher {
  public:
    explicit EOXLaunchTone(float factor) : EOXLauncher(OX_HIT), mFactor(factor) {}
    void eoxCreate(DCvec& position, float scale) override;

  private:
    float mFactor;
};

class EOXLaunchSpark : public EOXLauncher {
  public:
    EOXLaunchSpark() : EOXLauncher(OX_HOLD) {}
    void eoxCreate(DCvec& position, float scale) override;
};
