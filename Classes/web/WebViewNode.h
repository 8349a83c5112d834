#pragma once
// Puts a web view on a screen. A web view is not a node and is not drawn by the scene (the
// platform shows it above the game), so a WebViewNode stands for it in the scene: the node holds
// a reference on the view, and the view is hidden when the node leaves the running scene.
// WebViewPlace is the view's side: which node shows it now, if any.
#include <memory>

#include "engine/scene/Node.h"

namespace engine {
class WebView;
}

class WebViewNode : public engine::Node {
  public:
    ~WebViewNode() override;
    void onExit() override;
    engine::WebView* getView() const { return mView; }

  private:
    friend class WebViewPlace;
    WebViewNode(engine::WebView* view, std::shared_ptr<WebViewNode*> slot);
    engine::WebView* mView;
    std::shared_ptr<WebViewNode*> mSlot;  // cleared when this node goes, if it still names it
};

class WebViewPlace {
  public:
    explicit WebViewPlace(engine::WebView* view) : mView(view) {}
    ~WebViewPlace();
    WebViewPlace(const WebViewPlace&) = delete;
    WebViewPlace& operator=(const WebViewPlace&) = delete;

    // Shows the view on parent (taking it off its present screen first).
    void addTo(engine::Node* parent, int zOrder);
    // Takes the view off its screen; the view may be destroyed by this when the node held the
    // last reference, so the caller keeps one while it goes on using the view.
    void remove();
    engine::Node* getParent() const;
    int getZOrder() const;

  private:
    engine::WebView* mView;
    std::shared_ptr<WebViewNode*> mSlot = std::make_shared<WebViewNode*>(nullptr);
};
