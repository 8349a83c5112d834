/*
 * Builds the menu frame, the subclass's details and a two-button dialog on top of them. The first
 * button runs the subclass's action; the second fades out and ends the application.
 */
#include "Classes/screens/BlockingScreen.h"

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/ui/AlertView.h"
#include "Classes/ui/CommonLayer.h"
#include "Classes/ui/Header.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace {
constexpr float kEndFade = 0.5f;
}  // namespace

void BlockingScreen::initContext() {
    if (CommonLayer* frame = CommonLayer::create(this, false, false)) addChild(frame, 0);
    Header::setTitle(mTitle);
    Header::setHiddenBack(true);
    addDetails();
    mAlert = AlertView::create();
    if (!mAlert) {
        engine::log("%s: the dialog cannot be made", getMyJobCategoryName().c_str());
        return;
    }
    mAlert->setTitle(mTitle);
    mAlert->setMessage(mMessage);
    mAlert->setButtonCount(2);
    mAlert->setButtonText(mFirstButton, GetLocalizationString(MSD_ALERT_UPDATE_NO));
    mAlert->setOnButtonListener([this](bool first) {
        if (first) {
            onFirstButton();
        } else if (!mEnding) {
            // Set before the fade starts, so further taps during its half second cannot start a
            // second one.
            mEnding = true;
            fadeOut(kEndFade, [] { engine::Application::getInstance().end(); });
        }
        // The dialog stays: there is nothing behind it to go back to.
        return true;
    });
    addChild(mAlert, kAlertZOrder);
}

void BlockingScreen::onBack() {
    // One above the dialog's order, so the question is not hidden behind it.
    askToQuit(kAlertZOrder + 1);
}
