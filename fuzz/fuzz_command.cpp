// The command lists pages send through native: addresses. Whatever the address holds, the
// dispatcher never lets a native: address load, runs exactly the listed commands its table knows,
// in list order, each with the element's own "params", and runs nothing for a text that is not a
// command list (or is longer than the limit).
//
// Each input is tried twice: as the address itself, and as the JSON text a page encodes after
// "native:".
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Classes/online/QMWebAPI.h"
#include "Classes/web/URLCommand.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::vector<std::pair<std::string, std::string>> sRan;  // (name, params as JSON text)
URLCommand* sDispatcher = nullptr;

// The calls a command text should make, worked out from the JSON itself.
std::vector<std::pair<std::string, std::string>> expectedCalls(const std::string& json) {
    std::vector<std::pair<std::string, std::string>> calls;
    std::string error;
    const Json body = Json::parse(json, error);
    if (!error.empty()) return calls;
    const Json& list = body["command"];
    if (!list.is_array() || list.array_items().size() > URLCommand::kMaxCommands) return calls;
    for (const Json& element : list.array_items()) {
        const Json& method = element["method"];
        if (method.is_string() && sDispatcher->hasCommand(method.string_value()))
            calls.emplace_back(method.string_value(), element["params"].dump());
    }
    return calls;
}

void tryAddress(const std::string& url) {
    sRan.clear();
    const bool load = sDispatcher->shouldStartLoadWithRequest(nullptr, url);
    const bool native = url.compare(0, 7, "native:") == 0;
    fuzz::check(load != native, "exactly the addresses not starting with native: load");
    engine::Director::getInstance()->getScheduler()->runMainThreadQueue();
    if (!native) {
        fuzz::check(sRan.empty(), "an ordinary address runs nothing, whatever it contains");
        return;
    }
    fuzz::check(sRan.size() <= URLCommand::kMaxCommands, "no more calls than the limit");
    const auto expected = expectedCalls(QMWebAPI::urlDecode(url.substr(7)));
    fuzz::check(sRan == expected, "the known commands run in list order with their own params");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    sDispatcher = new URLCommand();
    // Every page command records its call instead of acting: what runs, and with what.
    for (const std::string& name : URLCommand::pageCommandNames()) {
        sDispatcher->addCommand(name, [name](QMWebView*, const Json& params) { sRan.emplace_back(name, params.dump()); });
    }
    for (const char* name : {"back", "close", "openNewWebView", "setTab", "getAchievement"}) {
        sDispatcher->addCommand(name, [name = std::string(name)](QMWebView*, const Json& params) {
            sRan.emplace_back(name, params.dump());
        });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tryAddress(text);
    tryAddress("native:" + QMWebAPI::urlEncode(text));
    return 0;
}
