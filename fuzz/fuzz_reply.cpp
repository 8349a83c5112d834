// Replies of the online service: any status and body, given to any endpoint, goes through the
// client's common reply handling (maintenance, forced update, coin and clock of the "QM" block)
// and the endpoint's own handler, and ends as stored state or a reported failure.
//
// Input: a first line "<endpoint> <status>" (the names are in kEndpoints, or "tips" for the
// loading tips), then the body every call of the batch is answered with. The reply comes from an HTTP client of this program that
// answers at once, as the network thread would; the batch is then handled on this thread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/app/GameModules.h"
#include "Classes/data/AchievementsLink.h"
#include "Classes/data/CurrentScreenLayer.h"
#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/GameSetting.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/screens/ForceUpdateScene.h"
#include "Classes/screens/MaintenanceScene.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Answers every request with one status and body, on the caller's thread.
class ReplyClient : public engine::HttpClient {
  public:
    void send(engine::HttpRequest request, engine::HttpCallback callback) override {
        engine::HttpResponse response;
        response.statusCode = status;
        response.succeeded = status >= 200 && status < 300;
        response.body = body;
        if (status == 0) response.errorText = "no reply";
        callback(request, response);
    }

    long status = 200;
    std::string body;
};

ReplyClient sClient;

struct Endpoint {
    const char* name;
    std::function<void(QMWebAPI*)> add;
};

const Endpoint kEndpoints[] = {
    {"create", [](QMWebAPI* api) { api->createAccount("player", [](int, bool) {}); }},
    {"boot", [](QMWebAPI* api) { api->bootAccount([](int, bool, Json) {}); }},
    {"begin_play", [](QMWebAPI* api) { api->begin_play("yid", 10, [](int, bool, int) {}); }},
    {"commit", [](QMWebAPI* api) { api->commit_coin(); }},
    {"rollback", [](QMWebAPI* api) { api->rollback_coin(); }},
    {"begin_upload", [](QMWebAPI* api) { api->bigin_upload(10, [](int, bool) {}); }},
    {"results", [](QMWebAPI* api) { api->store_results("yid", 1000, 2, [](int, bool, int) {}); }},
    {"evaluation", [](QMWebAPI* api) { api->evaluation_regist("yid", 3); }},
    {"download",
     [](QMWebAPI* api) {
         api->download_youtube_vazade("yid", [](int, VazadeData* record) {
             if (record) record->getSongTitle();
         });
     }},
    {"upload",
     [](QMWebAPI* api) { api->upload_vazade("vid", "1 100 384 0\n0 0 0 1\n", 90, 6, "hi", [](int, bool, Json) {}); }},
    {"charge", [](QMWebAPI* api) { api->vazade_charge("yid", [](int, bool, int) {}); }},
    {"applilink", [](QMWebAPI* api) { api->sendAppliLinkInfo(); }},
    {"badge", [](QMWebAPI* api) { api->new_badge(); }},
    {"achievement", [](QMWebAPI* api) { api->achievement_store("first", [](int, bool) {}); }},
    {"info_read", [](QMWebAPI* api) { api->info_read("n1"); }},
    {"present_ad", [](QMWebAPI* api) { api->setPresent(PRESENT_AD, [](bool) {}); }},
    {"present_sns", [](QMWebAPI* api) { api->setPresent(PRESENT_SNS, [](bool) {}); }},
    {"trend", [](QMWebAPI* api) { api->changeTrendSetting(20); }},
    {"miss",
     [](QMWebAPI* api) {
         QMWebAPI::addMissResults("yid", 900, 3);
         QMWebAPI::addMissEvaluation("yid", 4);
         api->upload_miss_datas();
     }},
};

void runMainThread() { engine::Director::getInstance()->getScheduler()->runMainThreadQueue(); }

// A maintenance or forced-update reply replaces the running scene with its blocking screen.
bool takenOver() {
    engine::Director::getInstance()->mainLoop();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<MaintenanceScene*>(child) || dynamic_cast<ForceUpdateScene*>(child)) return true;
    }
    return false;
}

// The whole save store as text.
std::string storeText() {
    SimpleSave* store = SimpleSave::getInstance();
    std::string text;
    for (SimpleSave::SimpleSaveKey key : {SimpleSave::USER_DATA, SimpleSave::ACHIEVEMENTS, SimpleSave::GAME_SETTING,
                                         SimpleSave::FLAG_DATA, SimpleSave::EDIT_DATA, SimpleSave::NETWORK_DATA})
        text += store->getValue(key).dump() + "\n";
    return text;
}

// The store of a fresh install with a user, as text.
std::string sFreshStore;

// Back to a fresh install with a user: empty records, the game's hooks, nothing queued. The
// records mirror the store, so when a reply changed nothing in it the records (and the file) are
// left as they are: deleting and writing them again is most of an iteration's time otherwise.
void resetClient() {
    runMainThread();
    engine::Director::getInstance()->end();
    gResetOnlineHooks();
    // The blocking screens come through the hooks, as in the game.
    gInstallOnlineScreens();
    if (!sFreshStore.empty() && storeText() == sFreshStore) return;
    UserData::getInstance()->deleteSave();
    GameSetting::getInstance()->deleteSave();
    FlagData::getInstance()->deleteSave();
    EditData::getInstance()->deleteSave();
    NetWorkData::getInstance()->deleteSave();
    SimpleSave::getInstance()->deleteSave();
    UserData::setUid("fuzz-user");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    engine::FileUtils::getInstance().setWritablePath(fuzz::scratchDir());
    gSetCurrentScreenLayerLookup(nullptr);
    AchievementsLink::setCoinHandler(nullptr);
    AchievementsLink::setReloadHandler(nullptr);
    engine::HttpClient::install(&sClient);
    resetClient();
    sFreshStore = storeText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', size));
    if (!lineEnd) return 0;
    const std::string header(text, lineEnd);
    const size_t space = header.find(' ');
    const std::string name = header.substr(0, space);
    const Endpoint* endpoint = nullptr;
    for (const Endpoint& e : kEndpoints) {
        if (name == e.name) endpoint = &e;
    }
    const bool tips = name == "tips";
    if (!endpoint && !tips) return 0;
    sClient.status = space == std::string::npos ? 200 : std::strtol(header.c_str() + space + 1, nullptr, 10);
    sClient.body.assign(lineEnd + 1, text + size);

    resetClient();
    if (tips) {
        // The loading tips are fetched outside any batch.
        QMWebAPI::getTips([](Json reply) { reply.dump(); });
        runMainThread();
        return 0;
    }
    QMWebAPI* api = QMWebAPI::create();
    endpoint->add(api);
    bool done = false;
    api->submit([&done](bool) { done = true; });
    runMainThread();
    // Either the batch finished or the service took the application over.
    fuzz::check(done || takenOver(), "every batch ends");
    engine::AutoreleasePool::current().drain();
    return 0;
}
