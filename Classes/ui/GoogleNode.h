#pragma once
// The Google sign-in widget of the title screen: a button that signs in or out, and, after a
// sign-in, the reconciliation of the local save with the cloud copy: the same player or no cloud
// player keeps the local data; a cloud player on a fresh install is restored after a notice; two
// different players make the player choose. Until that is decided no save reaches the cloud (the
// Play Games bridge holds them), so another device's copy is never overwritten unseen.
#include <functional>
#include <string>

#include "Classes/ui/LWFHelperNode.h"
#include "engine/json/Json.h"

class ContextLayer;

class GoogleNode : public LWFHelperNode {
  public:
    // Fitted to the visible area; registers itself as the sign-in listener.
    static GoogleNode* create(ContextLayer* owner);
    ~GoogleNode() override;

    // Shows the sign-out (signed in) or the sign-in button; signed in with loadCloud, reads the
    // cloud save and reconciles it.
    void setGoogleSigned(ContextLayer* owner, bool signedIn, bool loadCloud);
    // Replaces the whole save with the cloud copy, then runs the completion.
    void forceUpdate(const Json& cloud);
    // What the owner does after the save was replaced (the title boots the account again).
    void setOnForceUpdate(std::function<void()> fn) { mOnForceUpdate = std::move(fn); }

    // How a cloud text compares with the local save.
    enum class Reconcile { INVALID, KEEP_LOCAL, RESTORE, ASK };
    static Reconcile reconcile(const std::string& cloudText, const std::string& localUid, Json& cloud);

  private:
    GoogleNode() = default;
    void onCloud(ContextLayer* owner, const std::string& text);

    std::function<void()> mOnForceUpdate;
    // The cloud copy is being read, or the player asked about it.
    bool mReconciling = false;
    std::shared_ptr<GoogleNode*> mAlive = std::make_shared<GoogleNode*>(this);
};
