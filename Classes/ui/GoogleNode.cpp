/*
 * Drives the sign-in button and settles which save wins when a cloud copy exists. The sign-in
 * listener, or create itself when cloud saves are still held, calls setGoogleSigned, which reads
 * the cloud text and passes it to onCloud. There reconcile compares the two uids, and the outcome
 * either releases the held saves or opens a dialog whose answer does so. Callbacks that may
 * outlive the widget share mAlive and check it before touching the node.
 */
#include "Classes/ui/GoogleNode.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/ContextLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
// Above ContextLayer's dialogs (100) and level with its loading indicator, which onCloud closes
// before it adds an alert.
constexpr int kAlertZOrder = 1000;
}

GoogleNode* GoogleNode::create(ContextLayer* owner) {
    GoogleNode* node = createFitted(new GoogleNode(), "ui/google/google.lwf");
    if (!node) return nullptr;
    node->setOnReleaseEvent("btn_googleplus_login", [] {
        GooglePlayGamesServices::beginUserInitiatedSignIn();
        return false;
    });
    node->setOnReleaseEvent("btn_googleplus_logout", [] {
        GooglePlayGamesServices::signOut();
        return false;
    });
    // The lambda shares the pointer cell, not the node: the destructor nulls the cell, so a late
    // callback finds null and does nothing.
    auto alive = node->mAlive;
    // A sign-in reported here passes loadCloud as true, so it leads to a cloud read; a sign-out
    // just switches the button.
    GooglePlayGamesServices::setSignInListener([alive, owner](bool signedIn) {
        if (*alive) (*alive)->setGoogleSigned(owner, signedIn, true);
    });
    // A sign-in whose cloud copy nobody has looked at yet (it finished before this widget, or on
    // a screen without one) is reconciled now: until then no save reaches the cloud.
    node->setGoogleSigned(owner, GooglePlayGamesServices::isSignedIn(), GooglePlayGamesServices::cloudSavesHeld());
    return node;
}

GoogleNode::~GoogleNode() {
    *mAlive = nullptr;
    // Clears the listener that create registered, so the bridge stops reporting to a widget that
    // is gone.
    GooglePlayGamesServices::setSignInListener(nullptr);
}

void GoogleNode::setGoogleSigned(ContextLayer* owner, bool signedIn, bool loadCloud) {
    gotoAndPlay(signedIn ? "google_logout" : "google_login", "googleplus_mc");
    if (!signedIn || !loadCloud) return;
    log("GoogleNode::setGoogleSigned load cloud...");
    // Opened before the read starts and closed by onCloud, which forces it shut whatever the
    // nesting count is.
    if (owner) owner->showLoading(true);
    auto alive = mAlive;
    GooglePlayGamesServices::read([alive, owner](std::string text) {
        if (*alive) (*alive)->onCloud(owner, text);
    });
}

// Pure comparison without side effects apart from filling cloud, which the dialogs later hand to
// forceUpdate. With cloud uid "A", a local "" gives RESTORE, "A" gives KEEP_LOCAL and "B" gives
// ASK. The empty cloud uid is tested first, so two empty uids keep the local data. A uid that is
// not a string counts as empty.
GoogleNode::Reconcile GoogleNode::reconcile(const std::string& cloudText, const std::string& localUid,
                                            Json& cloud) {
    std::string error;
    cloud = Json::parse(cloudText, error);
    if (!error.empty() || !cloud.is_object()) return Reconcile::INVALID;
    const Json& uid = cloud["0"][UserData::KEY_UID];
    const std::string cloudUid = uid.is_string() ? uid.string_value() : std::string();
    if (cloudUid.empty() || cloudUid == localUid) return Reconcile::KEEP_LOCAL;
    return localUid.empty() ? Reconcile::RESTORE : Reconcile::ASK;
}

void GoogleNode::onCloud(ContextLayer* owner, const std::string& text) {
    log("GoogleNode::setGoogleSigned load cloud fin");
    if (owner) owner->closeLoading(true);
    Json cloud;
    const std::string localUid = UserData::getUid();
    const Reconcile outcome = reconcile(text, localUid, cloud);
    // Without an owner the alert goes on the running scene; both can be null, hence the parent
    // checks below.
    Node* parent = owner ? static_cast<Node*>(owner) : static_cast<Node*>(Director::getInstance()->getRunningScene());
    auto alive = mAlive;
    switch (outcome) {
        case Reconcile::INVALID:
            // No save in the cloud to keep (none, or not one of the game's); a read that failed
            // leaves the saves held (the release is refused).
            log("GoogleNode::setGoogleSigned json error...");
            GooglePlayGamesServices::releaseCloudSaves(true);
            return;
        case Reconcile::KEEP_LOCAL:
            log(cloud["0"][UserData::KEY_UID].string_value().empty() ? "GoogleNode::setGoogleSigned cloudUid == empty"
                                                                      : "GoogleNode::setGoogleSigned cloudUid == localUid");
            GooglePlayGamesServices::releaseCloudSaves(true);
            return;
        case Reconcile::RESTORE: {
            AlertView* alert = AlertView::create();
            if (!alert || !parent) return;
            alert->setMessage(GetLocalizationString(MSD_ALERT_CLOUDSAVE_GET));
            // The button value is ignored, because there is no local player to keep. The listener
            // takes its own copy of cloud, as the local variable is gone by the time the player
            // answers.
            alert->setOnButtonListener([alive, cloud](bool) {
                if (*alive) (*alive)->forceUpdate(cloud);
                return false;
            });
            parent->addChild(alert, kAlertZOrder);
            return;
        }
        case Reconcile::ASK: {
            log("GoogleNode::setGoogleSigned cloudUid != localUid");
            AlertView* alert = AlertView::create();
            if (!alert || !parent) return;
            alert->setMessage(GetLocalizationString(MSD_ALERT_CLOUDSAVE_OVERWRITE));
            alert->setButtonCount(2);
            alert->setButtonText(GetLocalizationString(MSD_ALERT_CLOUDSAVE_SERVER),
                                 GetLocalizationString(MSD_ALERT_CLOUDSAVE_LOCAL));
            // The flag is true for the server's copy. Keeping the local data needs no node, so
            // that branch runs without checking alive.
            alert->setOnButtonListener([alive, cloud](bool server) {
                // The local choice keeps the data; the held save (or the next) overwrites the
                // cloud copy.
                if (!server) GooglePlayGamesServices::releaseCloudSaves(true);
                else if (*alive) (*alive)->forceUpdate(cloud);
                return false;
            });
            parent->addChild(alert, kAlertZOrder);
            return;
        }
    }
}

// The order matters: the held save is dropped first, so that the write made by
// SimpleSave::forceUpdate is not the one discarded. The completion runs last and therefore sees
// the replaced data.
void GoogleNode::forceUpdate(const Json& cloud) {
    log("GoogleNode::forceUpdate!!");
    // The local save held back is the one being replaced: dropped, and the restored data's own
    // write goes to the cloud.
    GooglePlayGamesServices::releaseCloudSaves(false);
    SimpleSave::getInstance()->forceUpdate(cloud);
    if (mOnForceUpdate) mOnForceUpdate();
}
