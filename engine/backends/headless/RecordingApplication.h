#pragma once
// The headless application: opens nothing and ends nothing by itself, but keeps every call in
// order so tests can read which addresses the game opened and whether it asked to end.
#include <string>
#include <vector>

#include "engine/app/Application.h"

namespace engine {

class RecordingApplication : public Application {
  public:
    // The instance Application::getInstance() returns when no application is installed.
    static RecordingApplication& shared();

    // Accepts an absolute address ("scheme:rest"), as a system browser or store would.
    bool openURL(const std::string& url) override;
    void end() override;
    void setGameLayerInFront(bool gameInFront) override;
    // Keeps the text as the clipboard's content.
    bool copyText(const std::string& text) override;

    // One line per call: "openURL <address> -> true", "end", "setGameLayerInFront 1" or "copyText <text>".
    const std::vector<std::string>& calls() const { return mCalls; }
    const std::vector<std::string>& openedURLs() const { return mOpened; }
    bool endRequested() const { return mEndRequested; }
    bool isGameLayerInFront() const { return mGameInFront; }
    const std::string& clipboard() const { return mClipboard; }
    // Forgets the calls and returns to the starting state.
    void reset();

  private:
    std::vector<std::string> mCalls;
    std::vector<std::string> mOpened;
    bool mEndRequested = false;
    bool mGameInFront = false;
    std::string mClipboard;
};

}  // namespace engine
