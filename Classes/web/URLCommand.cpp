/*
 * Turns a "native:" address into a list of named commands and posts each known one to the main
 * thread. Every dispatcher has its own table, filled at construction with forwarders that look up
 * the shared page handlers by name when they run. Handlers may therefore be installed before or
 * after a dispatcher is made, while addCommand() affects one dispatcher alone.
 */
#include "Classes/web/URLCommand.h"

#include <map>
#include <string>

#include "Classes/DDSystem/ddView.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/web/QMWebView.h"
#include "engine/core/Log.h"

namespace {

const char* const kNativeScheme = "native:";
const char* const kMethod = "method";
const char* const kParams = "params";

// The page commands that need nothing beyond the dispatcher itself.
std::map<std::string, URLCommand::Command> builtInPageCommands() {
    std::map<std::string, URLCommand::Command> commands;
    commands["setSearchWord"] = [](QMWebView*, const Json& params) {
        URLCommand::searchWord = params["searchWord"].string_value();
    };
    return commands;
}

// Built on first use, so a static initializer elsewhere can call setPageCommand() without
// depending on initialization order.
std::map<std::string, URLCommand::Command>& pageCommands() {
    static std::map<std::string, URLCommand::Command> commands = builtInPageCommands();
    return commands;
}

}  // namespace

std::string URLCommand::searchWord;

const std::vector<std::string>& URLCommand::pageCommandNames() {
    static const std::vector<std::string> names{
        "openSelect",   "openCalibration", "openTutorial",  "openPreview",         "openGame",
        "openEdit",     "setUserName",     "setCoin",       "vazadeShare",         "resultShare",
        "openBrowser",  "openRecommend",   "openReword",    "openCA",              "forceUpdate",
        "updateBatch",  "updateToast",     "openPlayAchievement", "showOwnAd",     "touchOwnAd",
        "isSNSIncentiveEnabled", "isADIncentiveEnabled", "setSearchWord"};
    return names;
}

void URLCommand::setPageCommand(const std::string& name, Command command) {
    // The table takes any name, but a dispatcher forwards only those in pageCommandNames(); a
    // handler under another name is stored and not reached that way.
    pageCommands()[name] = std::move(command);
}

void URLCommand::resetPageCommands() {
    pageCommands() = builtInPageCommands();
}

URLCommand::URLCommand() {
    for (const std::string& name : pageCommandNames()) {
        // Looked up when the command runs, so a handler installed later still applies.
        addCommand(name, [name](QMWebView* view, const Json& params) {
            auto found = pageCommands().find(name);
            // An empty function counts as not installed, because calling it would throw.
            if (found == pageCommands().end() || !found->second) {
                engine::log("URLCommand::run %s: not available in this build", name.c_str());
                return;
            }
            found->second(view, params);
        });
    }
}

void URLCommand::addCommand(const std::string& name, Command command) {
    // Replaces an entry of the same name, so an owner can override a page command's forwarder in
    // its own dispatcher.
    mCommands[name] = std::move(command);
}

bool URLCommand::parse(const std::string& url, std::vector<std::pair<std::string, Json>>& commands,
                       std::string& error) {
    commands.clear();
    const std::string scheme = kNativeScheme;
    if (!isNativeAddress(url)) {
        error = "not a native: address";
        return false;
    }
    // The part after the scheme is percent-decoded and must be a JSON object with a "command"
    // list. For example, native:{"command":[{"method":"back"}]} gives one entry named "back".
    const Json body = Json::parse(QMWebAPI::urlDecode(url.substr(scheme.size())), error);
    // Any text in error counts as a failure, so callers pass in an empty string.
    if (!error.empty()) return false;
    const Json& list = body["command"];
    if (!list.is_array()) {
        error = "\"command\" is not a list";
        return false;
    }
    // A list that is too long is refused whole instead of being cut, so none of its commands run.
    if (list.array_items().size() > kMaxCommands) {
        error = "more than " + std::to_string(kMaxCommands) + " commands";
        return false;
    }
    for (const Json& element : list.array_items()) {
        const Json& method = element[kMethod];
        // An element without a string method is skipped, and the rest of the list still counts.
        if (!method.is_string()) continue;
        commands.emplace_back(method.string_value(), element[kParams]);
    }
    return true;
}

bool URLCommand::isNativeAddress(const std::string& url) {
    return url.compare(0, std::char_traits<char>::length(kNativeScheme), kNativeScheme) == 0;
}

bool URLCommand::shouldStartLoadWithRequest(QMWebView* view, const std::string& url) {
    // Only the scheme at the start makes a call: "native:" inside an ordinary address (a search
    // text in a query) is the page's data, never commands.
    if (!isNativeAddress(url)) return true;
    std::vector<std::pair<std::string, Json>> commands;
    std::string error;
    if (!parse(url, commands, error)) {
        engine::log("err = %s", error.c_str());
        // A "native:" address is never a page: loading it could only fail.
        return false;
    }
    for (auto& entry : commands) {
        auto found = mCommands.find(entry.first);
        // Unknown names are passed over without stopping the commands after them.
        if (found == mCommands.end()) continue;
        engine::log("URLCommand::run %s", entry.first.c_str());
        // The view must outlive the posted call; the command is copied in case the table changes.
        if (view) view->retain();
        // The parameters are moved into the posted call because the local list is gone once this
        // method returns. The release comes after the command, which may itself drop the owner's
        // reference to the view.
        ddRunOnMainThread([view, command = found->second, params = std::move(entry.second)] {
            command(view, params);
            if (view) view->release();
        });
    }
    return false;
}
