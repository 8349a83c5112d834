/*
 * Shows the edit record's chart on the panel and carries out what its buttons ask for. Publishing
 * runs from onShare, with a price dialog if it costs coins, through the comment form to doShare,
 * which uploads the chart; on the paid path doTransactionShare opens a coin transaction first and
 * settles it by the upload's result. EditData is the shared state: the screen reads it again at
 * each step, and a publication or deletion empties it. Every way out goes through nextScene. Input
 * holds in LockManager are taken per category name and must be given back on each path that keeps
 * the screen.
 */
#include "Classes/screens/EditShareScene.h"

#include <climits>
#include <cstdio>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/DDSystem/ddView.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/EditData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/UserData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/EditSelectScene.h"
#include "Classes/screens/EditShareNode.h"
#include "Classes/screens/ScreenLinks.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/ui/Header.h"
#include "Classes/ui/WebSprite.h"
#include "Classes/web/QMWebView.h"
#include "Classes/web/WebAlertView.h"
#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

const char* const kPublished = "dizを公開しました。";
const char* const kCoinFailed = "コイン処理に問題が発生しました";
const char* const kRefusedMarker = "&error=ng_word";

// The panel's thumbnail: 70 units in from its left edge, 118 x 88, its bottom this far below the
// panel's top (the card sits lower while the publish button is hidden).
constexpr float kThumbLeft = 70, kThumbWidth = 118, kThumbHeight = 88;
constexpr float kThumbBottomShown = 664, kThumbBottomHidden = 848;

// The localized row is itself the printf format, so it may hold at most two int placeholders. A
// row with one placeholder ignores b, and text beyond 511 bytes is cut off.
std::string formatted(MSD_STRING_TYPE row, int a, int b = 0) {
    char text[512];
    std::snprintf(text, sizeof(text), GetLocalizationString(row).c_str(), a, b);
    return text;
}

// A price as a positive number: the negated coin value, never beyond int.
int priceOf(int coinValue) {
    // A coin value of -300 gives 300; the smallest int has no positive counterpart, so it gives
    // INT_MAX.
    return coinValue == INT_MIN ? INT_MAX : -coinValue;
}

// The level of the edit record's chart; a chart text holding rows the game cannot play (a damaged
// save) counts 0 rather than reaching the level's checks.
int editedChartLevel() {
    // Decoding comes first because the check and the level both read the shared gVazadeData(),
    // which this call refills from the edit record.
    gVazadeDecode(EditData::getVazade());
    if (!gVazadeFindUnplayable(gVazadeData()).empty()) return 0;
    return gVazadeLevel(gVazadeData());
}

}  // namespace

engine::Scene* EditShareScene::createScene() {
    // The video id alone decides whether the record counts as empty; the chart text is not looked
    // at here.
    if (EditData::getVid().empty()) return EditSelectScene::createScene();
    engine::Scene* scene = engine::Scene::create();
    EditShareScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer, 1);
    return scene;
}

EditShareScene* EditShareScene::create() {
    return engine::createAutoreleased<EditShareScene>();
}

// Callbacks hold copies of the shared pointer, so the flag outlives the screen. Emptying it here
// tells those that come later that there is no screen left to touch.
EditShareScene::~EditShareScene() {
    *mAlive = nullptr;
}

bool EditShareScene::init() {
    engine::log("EditShareScene::init");
    return initWithInfo(false, engine::Color4B(0, 0, 0, 0));
}

void EditShareScene::initContext() {
    mFrame = CommonLayer::create(this, true, false);
    if (mFrame) addChild(mFrame, 0);
    Footer::setTab(FooterNode::TAB_EDIT);
    Header::setTitle(GetLocalizationString(MSD_TITLE_EDIT_SHARE));

    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    // Without a frame the panel is laid out in the whole visible area.
    const engine::Rect content =
        mFrame ? mFrame->getContentRect() : engine::Rect(origin.x, origin.y, visible.width, visible.height);
    const float contentTop = content.origin.y + content.size.height;
    mPanel = EditShareNode::create();
    // Without a panel nothing below is set up: no callbacks, no timer, no thumbnail and no input
    // hold.
    if (!mPanel) {
        engine::log("EditShareScene: the sharing movie is missing");
        return;
    }
    // The scale has to be set before it is read back, as every position below is derived from it.
    mPanel->ScaleForInside(content.size.width, content.size.height);
    const float s = mPanel->getScale();
    // Centres the scaled panel: with a visible width of 720, a panel width of 640, a scale of 1
    // and an origin of 0, left is 40.
    const float left = origin.x + (visible.width - mPanel->getWidth() * s) * 0.5f;
    // The movie node stands on its bottom-left corner; its top meets the content's top.
    mPanel->setPosition(left, contentTop - mPanel->getHeight() * s);
    addChild(mPanel, 1);

    auto alive = mAlive;
    mPanel->onShareEvent = [alive] {
        if (*alive) (*alive)->onShare();
    };
    mPanel->onTestPlayEvent = [alive] {
        if (!*alive) return;
        // The hold keeps input off while the next screen is being made. It stays when the screen
        // is replaced, and nextScene gives it back when there is nothing to go to.
        LockManager::getInstance()->retain((*alive)->getMyJobCategoryName());
        (*alive)->nextScene(NEXT_TEST_PLAY, "");
    };
    mPanel->onEditEvent = [alive] {
        if (!*alive) return;
        LockManager::getInstance()->retain((*alive)->getMyJobCategoryName());
        (*alive)->nextScene(NEXT_EDIT, "");
    };
    mPanel->onDeleteEvent = [alive] {
        if (*alive) (*alive)->onDelete();
    };

    // This rank also places the thumbnail further down, which has to agree with the root state
    // that refreshShareButton chooses from the same RANK_A limit.
    const int rank = EditData::getClearRank();
    mPanel->setRank(RANK(rank));
    mPanel->setTitle(EditData::getTitle());
    refreshShareButton();
    mPanel->setDifficulty(editedChartLevel());

    mPanel->setCascadeOpacityEnabled(true);
    mPanel->setOpacity(0);
    mPanel->runAction(engine::EaseSineInOut::create(engine::FadeTo::create(kFadeSeconds, 255)));

    // The publish button turns free by itself when the free time comes while the screen is up.
    const int waitFree = uploadTimeleft();
    // Publishing is free only once the time left is below 0, hence the extra second: with 90
    // seconds left the action runs after 91, when the time left is -1. At 90 it would still be 0
    // and the button would stay priced.
    if (waitFree >= 1) {
        runAction(engine::Sequence::create(engine::DelayTime::create(float(waitFree) + 1),
                                           engine::CallFunc::create([alive] {
                                               if (*alive) (*alive)->refreshShareButton();
                                           })));
    }

    const std::string category = getMyJobCategoryName();
    // Input is held until the thumbnail's callback runs. The callback captures the name by value,
    // so it needs nothing from the screen.
    LockManager::getInstance()->retain(category);
    // With contentTop 1000 and s 0.5, a rank below A gives a bottom of 1000 - 848 * 0.5 = 576 and
    // a top edge of 576 + 88 * 0.5 = 620; from rank A on, the bottom is 668.
    const float bottom = contentTop - (rank < RANK_A ? kThumbBottomHidden : kThumbBottomShown) * s;
    // The picture's rectangle is given by its top-left corner.
    WebSprite::addWebImage(this, WebSprite::videoThumbnail(EditData::getVid()),
                           engine::Rect(left + kThumbLeft * s, bottom + kThumbHeight * s, kThumbWidth * s,
                                        kThumbHeight * s),
                           [category] { LockManager::getInstance()->release(category); });
}

void EditShareScene::refreshShareButton() {
    // The values are read from the record and the clock at each call, so the first display and the
    // timer share this method. A rank below A hides the button whatever the price.
    if (mPanel)
        mPanel->setHiddenShare(EditData::getClearRank() < RANK_A, uploadTimeleft() < 0, EditData::getUploadCoinValue());
}

int EditShareScene::uploadTimeleft() {
    const long freeTime = long(EditData::getUploadFreeTime());
    const long now = long(engine::Clock::current().epochSeconds());
    const long left = freeTime - now;
    engine::log("EditShareScene::isFreeUpload time = %ld - %ld = %ld", freeTime, now, left);
    // Clamping keeps the sign where long is wider than int. A plain conversion could turn a very
    // long wait into a negative number, which callers read as free.
    if (left > INT_MAX) return INT_MAX;
    if (left < INT_MIN) return INT_MIN;
    return int(left);
}

void EditShareScene::onShare() {
    const int coinValue = EditData::getUploadCoinValue();
    const int left = uploadTimeleft();
    // When nothing is to be paid, the price dialog is skipped and the comment form opens at once.
    if (left < 0 || coinValue >= 0) {
        opneCommentForm();
        return;
    }
    AlertView* alert = AlertView::create();
    if (!alert) return;
    alert->setTitle(GetLocalizationString(MSD_ALERT_SHARE_COIN_TITLE));
    const std::string annotation = GetLocalizationString(MSD_ALERT_SHARE_COIN_ANNOTATION);
    const int price = priceOf(coinValue);
    // The coin value is negative here, so adding it gives the balance after paying: 200 coins and
    // -300 leave -100, which is too few, while 300 coins leave 0 and are enough. The sum is made
    // in long to keep it out of int arithmetic.
    if (long(UserData::getCoin()) + coinValue < 0) {
        // Only informs: nothing is sent.
        alert->setMessage(formatted(MSD_ALERT_SHARE_COIN_MESSAGE2, price) + "\n" + annotation);
    } else {
        alert->setMessage(formatted(MSD_ALERT_SHARE_COIN_MESSAGE1, price, price) + "\n" + annotation);
        alert->setButtonCount(2);
        auto alive = mAlive;
        // Agreeing only opens the form; no coins are touched before the comment is sent.
        alert->setOnButtonListener([alive](bool ok) {
            if (ok && *alive) (*alive)->opneCommentForm();
            return false;
        });
    }
    addChild(alert, kDialogDepth);
}

std::string EditShareScene::commentFormAddress(const std::string& comment) {
    std::string url = QM_ROOT + "rc/ext2/ad/inputVazadeComment.html";
    // Encoding keeps characters such as & or = in the comment from being read as further query
    // fields.
    if (!comment.empty()) url += "?comment=" + QMWebAPI::urlEncode(comment);
    return url;
}

void EditShareScene::opneCommentForm() {
    // At most one form is up: an earlier one is closed before mForm is set to the new one.
    closeCommentForm();
    WebAlertView* form = WebAlertView::create(commentFormAddress(mComment));
    if (!form) return;
    auto alive = mAlive;
    // A form can also close by itself; forgetting it here keeps mForm from pointing to a form that
    // has gone.
    form->setCloseEvent([alive] {
        if (*alive) (*alive)->mForm = nullptr;
    });
    form->getWebView()->addCommand("close", [alive](QMWebView*, const Json&) {
        if (*alive) (*alive)->closeCommentForm();
    });
    form->getWebView()->addCommand("uploadVazade", [alive](QMWebView*, const Json& params) {
        EditShareScene* self = *alive;
        // Closing the form empties mForm, so a repeated command that arrives while no form is up
        // starts no second upload.
        if (!self || !self->mForm) return;
        self->closeCommentForm();
        self->mComment = params["comment"].string_value();
        // The time is checked again here, because the free time may have come while the player was
        // typing; the upload then goes without a coin transaction even if the price was agreed to.
        if (uploadTimeleft() < 0) {
            self->doShare(self->mComment);
        } else {
            self->doTransactionShare(self->mComment);
        }
    });
    mForm = form;
    addChild(form, kFormDepth);
}

void EditShareScene::closeCommentForm() {
    // close() runs the close event, which forgets the form.
    if (mForm) mForm->close(false);
    mForm = nullptr;
}

void EditShareScene::doTransactionShare(const std::string& comment) {
    const std::string category = getMyJobCategoryName();
    LockManager::getInstance()->retain(category);
    // The callback below uses a bare this, so this reference is what keeps the screen valid until
    // the answer.
    retain();  // until the answer
    QMWebAPI* api = QMWebAPI::create();
    api->bigin_upload(EditData::getUploadCoinValue(), [this, comment, category](int code, bool ok) {
        if (ok) {
            // The chart is sent only after the transaction has been opened. doShare takes its own
            // hold and reference before this callback gives up its own, so there is no gap between
            // the two requests.
            doShare(comment, [](bool shared) {
                // The upload transaction is taken when the chart went up, given back otherwise.
                QMWebAPI* settle = QMWebAPI::create();
                if (shared) {
                    settle->commit_coin();
                } else {
                    settle->rollback_coin();
                }
                settle->submit(nullptr);
            });
        } else if (AlertView* alert = AlertView::createError(code, false, kCoinFailed)) {
            addChild(alert, kAlertDepth);
        }
        LockManager::getInstance()->release(category);
        // This has to stay last, since it may drop the final reference to the screen.
        release();
    });
    api->submit(nullptr);
}

void EditShareScene::doShare(const std::string& comment, std::function<void(bool)> done) {
    // The level is worked out from the chart text at the moment of sending; a chart with
    // unplayable rows goes up with level 0.
    const int level = editedChartLevel();
    const std::string category = getMyJobCategoryName();
    LockManager::getInstance()->retain(category);
    retain();  // until the answer
    QMWebAPI* api = QMWebAPI::create();
    api->upload_vazade(EditData::getVid(), EditData::getVazade(), EditData::getVazadeDuration(), level, comment,
                       [this, done, category](int code, bool ok, Json reply) {
                           if (ok) {
                               // A paid upload settles its coins first, whatever becomes of the
                               // dialog and the change of screen afterwards.
                               if (done) done(true);
                               clearEditData();
                               const std::string yid = reply["yid"].string_value();
                               AlertView* alert = AlertView::create();
                               if (alert) {
                                   alert->setMessage(kPublished);
                                   alert->setButtonText(GetLocalizationString(MSD_ALERT_OK), "");
                                   auto alive = mAlive;
                                   // The button is pressed after this callback has given up its
                                   // reference, so the listener relies on the alive flag instead
                                   // of this.
                                   alert->setOnButtonListener([alive, yid](bool) {
                                       if (*alive) (*alive)->nextScene(NEXT_PUBLISHED, yid);
                                       return false;
                                   });
                                   addChild(alert, kAlertDepth);
                               } else {
                                   nextScene(NEXT_PUBLISHED, yid);
                               }
                               // The hold stays: the screen is replaced next.
                           } else {
                               // A refused comment is no error dialog: the form opens again with
                               // the text kept in mComment, so the player can change it. The edit
                               // record is left as it was, and other failures show an alert.
                               if (reply["stat"].int_value() == protocol::STAT_COMMENT_REFUSED) {
                                   mComment += kRefusedMarker;
                                   opneCommentForm();
                               } else if (AlertView* alert = AlertView::createError(code, false, "")) {
                                   addChild(alert, kAlertDepth);
                               }
                               // On failure the screen stays, so input is given back before
                               // done(false) lets the paid path roll its transaction back.
                               LockManager::getInstance()->release(category);
                               if (done) done(false);
                           }
                           release();
                       });
    api->submit(nullptr);
}

void EditShareScene::clearEditData() {
    // The video id is what createScene tests, so emptying it sends the edit tab back to the video
    // search. The upload's free time and coin value are not part of the chart and stay.
    EditData::setVid("");
    EditData::setVazade("");
    EditData::setTitle("");
    EditData::setVideoDuration(0);
    EditData::setVazadeDuration(0);
    EditData::setClearRank(0);
}

void EditShareScene::onDelete() {
    AlertView* alert = AlertView::create();
    if (!alert) return;
    alert->setTitle(GetLocalizationString(MSD_ALERT_DELETE_TITLE));
    alert->setMessage(GetLocalizationString(MSD_ALERT_DELETE_MESSAGE));
    alert->setButtonCount(2);
    alert->setButtonText(GetLocalizationString(MSD_ALERT_DELETE_OK), "");
    auto alive = mAlive;
    alert->setOnButtonListener([alive](bool ok) {
        if (!ok || !*alive) return false;
        // The record has to be empty before the move: the video search's createScene gives the
        // sharing screen again while a chart is held.
        clearEditData();
        (*alive)->nextScene(NEXT_VIDEO_SEARCH, "");
        return false;
    });
    addChild(alert, kDialogDepth);
}

void EditShareScene::onBack() {
    nextScene(NEXT_LEAVE, "");
}

void EditShareScene::nextScene(NEXT_SCENE next, const std::string& chartId) {
    // Further requests are dropped while a change is under way, so two quick presses cannot
    // replace the scene twice. The flag is cleared again only when no scene could be made.
    if (mLeaving) return;
    mLeaving = true;
    const std::string category = getMyJobCategoryName();
    auto alive = mAlive;
    // The task captures values and the alive flag instead of this, as the screen may be gone by
    // the time it runs.
    ddRunOnMainThread([next, chartId, category, alive] {
        engine::Scene* scene = nullptr;
        switch (next) {
            case NEXT_TEST_PLAY:
                // The test play takes the chart, video and title from the edit record.
                if (gScreenLinks().makePlayScene) scene = gScreenLinks().makePlayScene(3, 0, nullptr);
                break;
            case NEXT_EDIT: {
                // The recorder gets its own record filled from the edit record, with the video's
                // duration but not the chart's.
                VazadeData* record = VazadeData::create();
                record->video_id = EditData::getVid();
                record->vazade_data = EditData::getVazade();
                record->youtube_title = EditData::getTitle();
                record->youtube_duration = EditData::getVideoDuration();
                if (gScreenLinks().makePlayScene) scene = gScreenLinks().makePlayScene(6, 0, record);
                break;
            }
            case NEXT_VIDEO_SEARCH:
                scene = EditSelectScene::createScene();
                break;
            case NEXT_PUBLISHED:
                // The published chart's id goes along so that the selection can land on it;
                // leaving passes an empty id.
                scene = SelectScene::createScene(FooterNode::TAB_PLAY, "", chartId, true);
                break;
            case NEXT_LEAVE:
                scene = SelectScene::createScene(FooterNode::TAB_PLAY, "", "", false);
                break;
        }
        if (scene) {
            engine::Director::getInstance()->replaceScene(scene);
        } else {
            // Nothing to go to: the screen stays and takes input again.
            engine::log("EditShareScene::nextScene %d: no screen", int(next));
            LockManager::getInstance()->release(category);
            if (*alive) (*alive)->mLeaving = false;
        }
    });
}
