#pragma once
// The command dispatcher of a web view. A page calls the game by loading "native:" followed by the
// percent-encoded JSON text {"command": [{"method": name, "params": {...}}, ...]}; each listed
// command that the table knows runs on the main thread, one posted call per command, in list
// order. Names the table does not know are skipped; a text that does not parse is logged.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/json/Json.h"

class QMWebView;

class URLCommand {
  public:
    using Command = std::function<void(QMWebView* view, const Json& params)>;

    // Builds the table with every page command (see pageCommandNames()).
    URLCommand();

    // Adds or replaces an entry.
    void addCommand(const std::string& name, Command command);
    bool hasCommand(const std::string& name) const { return mCommands.count(name) != 0; }

    // True when the engine should load the URL; false when it was a "native:" call handled here.
    // `view` may be null (a bare view): its commands then get no view.
    bool shouldStartLoadWithRequest(QMWebView* view, const std::string& url);

    // True for addresses that begin with "native:".
    static bool isNativeAddress(const std::string& url);
    // The commands a "native:" URL names, in order, as (method, params) pairs: only elements that
    // are objects with a string "method" count. False when the text is not a command list.
    static bool parse(const std::string& url, std::vector<std::pair<std::string, Json>>& commands,
                      std::string& error);

    // The page commands every dispatcher has, in table order. Their handlers come from the modules
    // that own the screens and bridges they use (setPageCommand, at start-up); a name whose
    // handler is not installed is logged and does nothing.
    static const std::vector<std::string>& pageCommandNames();
    static void setPageCommand(const std::string& name, Command command);
    // Back to the built-in handlers only.
    static void resetPageCommands();

    // The search word the last page stored ("setSearchWord"), for the video search screen.
    static std::string searchWord;
    static std::string getSearchWord() { return searchWord; }

    // A command list longer than this is refused whole: no page sends more than a few.
    static constexpr std::size_t kMaxCommands = 64;

  private:
    std::unordered_map<std::string, Command> mCommands;
};
