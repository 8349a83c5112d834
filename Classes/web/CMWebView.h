#pragma once
// A bare web view with its own command dispatcher, for small pages inside the furniture (the
// header's recommendation badge). Every address goes to the dispatcher without a view, so only
// commands that need no view may be sent to it. No back, close, error or title handling.
#include <string>

#include "Classes/web/URLCommand.h"
#include "Classes/web/WebViewNode.h"
#include "engine/web/WebView.h"

class CMWebView : public engine::WebView {
  public:
    // Autoreleased; nullptr when no web view can be made on this platform.
    static CMWebView* create(const engine::Rect& rect);
    bool init();
    void addCommand(const std::string& name, URLCommand::Command command);
    URLCommand& getDispatcher() { return mDispatcher; }

    // Shows the view on a screen through a WebViewNode / takes it off.
    void addToParent(engine::Node* parent, int zOrder);
    void removeFromParent();
    engine::Node* getParent() const { return mPlace.getParent(); }

  private:
    CMWebView() = default;
    URLCommand mDispatcher;
    WebViewPlace mPlace{this};
};
