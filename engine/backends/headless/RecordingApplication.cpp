/*
 * Answers the engine's application requests without a system behind them: each request updates a
 * little state and adds one line of text to a shared call list, and defaultApplication() hands out
 * the one instance doing so.
 */
#include "engine/backends/headless/RecordingApplication.h"

#include <cctype>

namespace engine {

namespace {

// A scheme is a letter followed by letters, digits, "+", "-" or ".", then ":" and something more.
bool hasScheme(const std::string& url) {
    // At least one character is needed on both sides of the first colon, so "a:b" passes while
    // ":b" and "a:" do not.
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; i++) {
        auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

Application& Application::defaultApplication() {
    return RecordingApplication::shared();
}

RecordingApplication& RecordingApplication::shared() {
    static RecordingApplication application;
    return application;
}

bool RecordingApplication::openURL(const std::string& url) {
    bool opened = hasScheme(url);
    if (opened) mOpened.push_back(url);
    mCalls.push_back("openURL " + url + (opened ? " -> true" : " -> false"));
    return opened;
}

void RecordingApplication::end() {
    mEndRequested = true;
    mCalls.push_back("end");
}

void RecordingApplication::setGameLayerInFront(bool gameInFront) {
    mGameInFront = gameInFront;
    mCalls.push_back(std::string("setGameLayerInFront ") + (gameInFront ? "1" : "0"));
}

bool RecordingApplication::copyText(const std::string& text) {
    mClipboard = text;
    mCalls.push_back("copyText " + text);
    return true;
}

// Assigning a fresh object clears the state in place, so references from shared() stay valid.
void RecordingApplication::reset() {
    *this = RecordingApplication();
}

}  // namespace engine
