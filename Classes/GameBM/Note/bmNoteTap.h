#pragma once
// Tap notes: judged by one press, they differ only in how they travel and look.
#include "Classes/GameBM/Note/bmNoteBase.h"

class BMNoteTap : public BMNoteBase {
  public:
    BMNoteTap(int index, NoteData& row);

  protected:
    // For the variants: the note with its own drawable.
    BMNoteTap(int index, NoteData& row, DVDNote* draw);
};

// Travels faster and still arrives on time.
class BMNoteTapSpeed : public BMNoteTap {
  public:
    BMNoteTapSpeed(int index, NoteData& row);
    void ntMove(float dt) override;
};

// Surges and stalls with a two-second period, exactly on the line at its time.
class BMNoteTapFreeze : public BMNoteTap {
  public:
    BMNoteTapFreeze(int index, NoteData& row);
    void ntMove(float dt) override;
};

// Appears late and sends decoys flying outwards from where it appeared.
class BMNoteTapRadiate : public BMNoteTap {
  public:
    static constexpr int kDecoyMax = 24;

    BMNoteTapRadiate(int index, NoteData& row);
    ~BMNoteTapRadiate() override;
    void ntMove(float dt) override;

    int decoyCount() const { return mDecoyCount; }

  private:
    // The decoys of the first shown frame: made once, like the note itself.
    void makeDecoys();
    void deleteDecoys();
    float mLate;
    bool mShown = false;
    float mShownAt = 0;
    DCvec mOrigin;
    DVDNote* mDecoys[kDecoyMax] = {};
    DCvec mDecoyVel[kDecoyMax];
    int mDecoyCount = 0;
};

// Zig-zags in from a random point above, then straight to its own unsnapped position.
class BMNoteTapSharp : public BMNoteTap {
  public:
    BMNoteTapSharp(int index, NoteData& row);
    void ntMove(float dt) override;

    DCvec mA, mB, mC;

  private:
    float mTurn;
    int mFrame = 0;
};

// Starts off to one side and eases in, fading in as it comes.
class BMNoteTapSpawn : public BMNoteTap {
  public:
    BMNoteTapSpawn(int index, NoteData& row);
    void ntMove(float dt) override;

  private:
    DCvec mSpawnVel;
    int mFrames = 0;
};
