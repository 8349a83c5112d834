#pragma once
// The menu screens' header: one shared animated bar (HeaderNode, "ui/header/header.lwf") with the
// back button, the page title, the player's name and the coin balance, and an optional 140 x 140
// recommendation badge (a bare web view). A Header moves the shared node onto its screen; the
// setters act on the shared node and do nothing before it exists.
#include <functional>
#include <string>

#include "Classes/ui/LWFHelperNode.h"

namespace engine {
class Layer;
class Node;
}
class CMWebView;

class HeaderNode : public LWFHelperNode {
  public:
    static HeaderNode* create();
    void setTitle(const std::string& title);
    void setCoin(int coin);
    void setUserName(const std::string& name);
    void setHiddenBack(bool hidden);
    // The back action the movie's "onBack" event runs (under the screen's lock).
    void setOnBack(std::function<bool()> fn) { mOnBack = std::move(fn); }
    bool isBackHidden() const { return mBackHidden; }

  private:
    HeaderNode() = default;
    std::function<bool()> mOnBack;
    bool mBackHidden = false;
};

class Header {
  public:
    static constexpr float kDefaultHeight = 100;
    static constexpr float kBadgeSize = 140;

    // Puts the shared header on parent; with badge, also the recommendation badge when the
    // advertising bridge has the wall available, otherwise hides the back button.
    Header(engine::Node* parent, bool badge);

    static void setCoin(int coin);
    static void setTitle(const std::string& title);
    static void setUserName(const std::string& name);
    static void setHiddenBack(bool hidden);
    static void setOnBack(std::function<bool()> fn);
    // The header's height in points (from the movie; 100 before the header exists).
    static float getHeight();
    // Drops the shared node and badge.
    static void resetStatic();
    // The page commands that change the header: "setUserName" (only with a JSON string "name")
    // and "setCoin" (only with a JSON number "coin"), which also store the value.
    static void installPageCommands();

    // The address of the recommendation badge page for the screen of that lock category.
    static std::string badgeAddress(const std::string& category);

    static HeaderNode* headerNode;
    static CMWebView* webStome;
};
