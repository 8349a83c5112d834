#pragma once
// The menu screens' footer tab bar: one shared animated bar (FooterNode, "ui/footer/footer.lwf")
// with the four tab buttons, the selected tab lit, the notice badge and the banner area. A Footer
// moves the shared node onto its screen; the setters act on the shared node.
#include <functional>

#include "Classes/ui/LWFHelperNode.h"

namespace engine {
class Node;
}

class FooterNode : public LWFHelperNode {
  public:
    enum FOOTER_TAB { TAB_NONE = 0, TAB_PLAY = 1, TAB_FAVORITE = 2, TAB_EDIT = 3, TAB_SETTING = 4 };

    static FooterNode* create();
    // Lights the tab (its frame label on the root clip); values outside the table light none.
    void setTab(FOOTER_TAB tab);
    FOOTER_TAB getTab() const { return mTab; }
    void setNotificationFlg(bool on);
    bool getNotificationFlg() const { return mNotification; }
    // The frame label of a tab: "non", "play", "favorite", "edit", "setting".
    static const char* labelOf(FOOTER_TAB tab);

    // What a tab button does: the screens install it (the select screen on play or favourite, the
    // chart-sharing selection on edit, the settings on setting). Until then a press is logged.
    static void setOnTabButton(std::function<void(FOOTER_TAB)> fn);

  private:
    FooterNode() = default;
    FOOTER_TAB mTab = TAB_NONE;
    bool mNotification = false;
};

class Footer {
  public:
    Footer(engine::Node* parent, bool withAd, FooterNode::FOOTER_TAB tab);

    static void setTab(FooterNode::FOOTER_TAB tab);
    // The node's tab, or TAB_PLAY when there is no node.
    static FooterNode::FOOTER_TAB getTab();
    static void setNotificationFlg(bool on);
    // Closes the banner; when on, opens the banner area "ADL_OTHER" in the footer.
    static void setAd(bool on);
    static float getHeight();
    static void resetStatic();

    static FooterNode* footerNode;
};
