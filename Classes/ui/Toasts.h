#pragma once
// Short notices that go by themselves: ToastNode plays the toast movie (a pill that rises in,
// stays about two seconds and fades out, then removes itself); GamekitToast shows a plain text
// label on a parent for a short time.
#include <string>

#include "Classes/ui/LWFHelperNode.h"

class ToastNode : public LWFHelperNode {
  public:
    // Fitted to the visible area; nullptr when the movie cannot be loaded.
    static ToastNode* create();
    void setMessage(const std::string& text);

  private:
    ToastNode() = default;
};

class GamekitToast {
  public:
    static constexpr const char* kName = "GamekitToast";
    static constexpr float kDefaultSeconds = 2.0f;
    // Shows text in the font "Arial" near the bottom of parent for `seconds`, replacing an earlier
    // toast of this kind on the same parent.
    static void makeText(engine::Node* parent, const std::string& text, float seconds = kDefaultSeconds);
    // Removes the toast of parent at once.
    static void removeToast(engine::Node* parent);
};

// The error banner shown where a page failed to load.
class ErrorNode : public LWFHelperNode {
  public:
    // The banner's messages.
    enum MESSAGE { MESSAGE_NETWORK = 0, MESSAGE_MAINTENANCE = 1, MESSAGE_NOT_FOUND = 2 };
    // With MESSAGE_NETWORK; nullptr when the movie cannot be loaded.
    static ErrorNode* create();
    void setMessage(MESSAGE message);
    static std::string textOf(MESSAGE message);

  private:
    ErrorNode() = default;
};
