#pragma once
// Events handed to listeners: touches and keys. A handler may stop an event so that no later
// listener sees it.
#include <string>
#include <vector>

namespace engine {

class Node;
class Touch;

class Event {
  public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type type) : mType(type) {}
    virtual ~Event() = default;

    Type getType() const { return mType; }
    // No listener after the current one receives this event.
    void stopPropagation() { mStopped = true; }
    bool isStopped() const { return mStopped; }
    // The node of the scene-graph listener being called; nullptr for fixed-priority listeners.
    Node* getCurrentTarget() const { return mCurrentTarget; }
    void setCurrentTarget(Node* node) { mCurrentTarget = node; }

  private:
    Type mType;
    bool mStopped = false;
    Node* mCurrentTarget = nullptr;
};

class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    // The event refers to the touches rather than copying them (a dispatch makes no list of its
    // own): the list must outlive the event.
    EventTouch(EventCode code, const std::vector<Touch*>& touches)
        : Event(Type::TOUCH), mCode(code), mTouches(&touches) {}
    EventCode getEventCode() const { return mCode; }
    const std::vector<Touch*>& getTouches() const { return *mTouches; }

  private:
    EventCode mCode;
    const std::vector<Touch*>* mTouches;
};

class EventKeyboard : public Event {
  public:
    // Codes are stable numbers: the game compares them with plain ints (the back key is 6).
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_HOME = 1,
        KEY_MENU = 2,
        KEY_ENTER = 3,
        KEY_SPACE = 4,
        KEY_TAB = 5,
        KEY_BACK = 6,
        // The desktop's escape key is the back key.
        KEY_ESCAPE = KEY_BACK,
        KEY_BACKSPACE = 7,
        KEY_LEFT_ARROW = 8,
        KEY_RIGHT_ARROW = 9,
        KEY_UP_ARROW = 10,
        KEY_DOWN_ARROW = 11,
        KEY_0 = 20,  // KEY_0 + n for digit n
        KEY_9 = 29,
        KEY_A = 40,  // KEY_A + n for the n-th letter
        KEY_Z = 65,
    };

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), mKeyCode(code), mPressed(pressed) {}
    KeyCode getKeyCode() const { return mKeyCode; }
    bool isPressed() const { return mPressed; }

    // The code's name as written in input scripts ("BACK", "A", "7"; "code<n>" for a code without one).
    static std::string keyName(KeyCode code);
    // The code for a name from keyName() (case-insensitive; "ESCAPE" is "BACK"); false if none.
    static bool keyCodeFromName(const std::string& name, KeyCode& out);
    // Maps a desktop key name (X11/GDK keysym name such as "Escape", "a", "Left") to a code.
    // The desktop has no back button, so both Escape and BackSpace act as the back key.
    static KeyCode keyCodeFromDesktopKey(const std::string& keysym);

  private:
    KeyCode mKeyCode;
    bool mPressed;
};

}  // namespace engine
