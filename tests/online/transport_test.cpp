// The batch transport and the common reply block, against canned replies over real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <climits>
#include <regex>
#include <thread>

#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/screens/ForceUpdateScene.h"
#include "Classes/ui/LWFHelperNode.h"
#include "OnlineFixture.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

using namespace online_test;

namespace {

// A loopback server answering every call path with the status and body the test set.
class CannedService {
  public:
    CannedService() {
        mServer.Post(R"(/rc/13/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mMutex);
            mBodies.push_back(req.body);
            mUserAgent = req.get_header_value("User-Agent");
            res.status = mStatus;
            res.set_content(mBody, "application/json");
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
    }
    ~CannedService() {
        mServer.stop();
        mThread.join();
    }
    void answer(int status, std::string body) {
        std::lock_guard<std::mutex> lock(mMutex);
        mStatus = status;
        mBody = std::move(body);
    }
    int port() const { return mPort; }
    std::string lastBody() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBodies.empty() ? "" : mBodies.back();
    }
    std::string userAgent() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mUserAgent;
    }

  private:
    httplib::Server mServer;
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mBodies;
    std::string mUserAgent;
    int mStatus = 200;
    std::string mBody = "{}";
    int mPort = 0;
};

class Transport : public ::testing::Test {
  protected:
    void SetUp() override { resetClient(mDir.path(), mCanned.port()); }
    void TearDown() override { engine::AutoreleasePool::current().drain(); }

    struct Outcome {
        bool called = false;
        bool done = false;
        long code = 0;
        Json reply;
        std::string err;
    };
    Outcome send(int status, const std::string& body) {
        mCanned.answer(status, body);
        auto out = std::make_shared<Outcome>();
        QMWebAPI* api = QMWebAPI::create();
        api->add("account.json/boot/", "uid=x", [out](std::string, long code, Json reply, std::string err) {
            out->called = true;
            out->code = code;
            out->reply = reply;
            out->err = err;
        });
        api->submit([out](bool) { out->done = true; });
        // A taken-over call never finishes: the blocking screen coming up ends the wait.
        pumpUntil([out] { return out->done || !shownTakeover().empty(); }, 2);
        return *out;
    }

    TempDir mDir;
    CannedService mCanned;
};

TEST_F(Transport, RepliesReachTheCallbackOrTakeOverTheApplication) {
    struct Case {
        int status;
        const char* body;
        bool called;
        bool parsed;
        const char* takeover;
    } cases[] = {
        {200, "{}", true, true, ""},
        {200, R"({"stat": 1, "QM": {"status": 1}})", true, true, ""},
        {200, R"({"QM": {"status": 3}})", false, false, "forceUpdate"},
        {503, R"({"QM": {}})", false, false, "maintenance"},
        {503, "<html>down</html>", true, false, ""},
        {503, R"({"stat": 0})", true, true, ""},
        {200, "", true, false, ""},
        {500, "not json", true, false, ""},
    };
    for (const Case& c : cases) {
        resetScreen();
        Outcome out = send(c.status, c.body);
        EXPECT_EQ(out.called, c.called) << c.body;
        EXPECT_EQ(out.done, c.called) << c.body;
        EXPECT_EQ(shownTakeover(), c.takeover) << c.body;
        if (c.called) {
            EXPECT_EQ(out.code, c.status) << c.body;
            EXPECT_EQ(out.err.empty(), c.parsed) << c.body;
            EXPECT_EQ(out.reply.is_object(), c.parsed) << c.body;
        }
    }
}

TEST_F(Transport, TheCommonBlockStoresCoinsAndTheServerClock) {
    UserData::setUid("someone");
    struct Case {
        const char* body;
        int coin;
        long time;
    } cases[] = {
        {R"({"QM": {"coin": 12, "time": 1000}})", 12, 1000},
        {R"({"QM": {"coin": -1}})", 12, 1000},
        {R"({"QM": {"coin": 0}})", 0, 1000},
        {R"({"QM": {"coin": "5"}})", 0, 1000},
        {R"({"QM": {"time": "900"}})", 0, 900},
        {R"({"QM": {"time": 950.7}})", 0, 950},
        {R"({"QM": {"time": "soon"}})", 0, 950},
        {R"({"QM": {"time": true}})", 0, 950},
        // Beyond the range of long (once an undefined conversion).
        {R"({"QM": {"time": 1e300}})", 0, LONG_MAX},
        {R"({"QM": {"time": -1e300}})", 0, LONG_MIN},
    };
    int shown = -1;
    gOnlineHooks().headerSetCoin = [&](int coin) { shown = coin; };
    for (const Case& c : cases) {
        send(200, c.body);
        EXPECT_EQ(UserData::getCoin(), c.coin) << c.body;
        EXPECT_EQ(NetWorkData::getServerTime(), c.time) << c.body;
    }
    EXPECT_EQ(shown, 0);
}

TEST_F(Transport, ReplyTimesBeyondTheRangeOfLongClamp) {
    UserData::setUid("someone");
    mCanned.answer(200, R"({"stat": 1, "next_free_upload_time": 1e300, "grant_next_time": 1e300})");
    QMWebAPI* api = QMWebAPI::create();
    api->upload_vazade("vid", "0 0 0 1\n", 90, 6, "", nullptr);
    api->setPresent(PRESENT_AD, nullptr);
    ASSERT_TRUE(submitAndWait(api));
    EXPECT_EQ(EditData::getUploadFreeTime(), static_cast<double>(LONG_MAX));
    // The next grant lies beyond any server time.
    NetWorkData::setServerTime(2000000000);
    EXPECT_FALSE(FlagData::isADIncentiveEnabled());
}

TEST_F(Transport, RequestsCarryTheUserAgentAndEncodedBodies) {
    NetWorkData::setUserAgent("Mozilla/5.0 Test");
    UserData::setUid("u1");
    QMWebAPI* api = QMWebAPI::create();
    api->createAccount("a b/c~&=", nullptr);
    ASSERT_TRUE(submitAndWait(api));
    EXPECT_EQ(mCanned.lastBody(), "username=a%20b%2fc~%26%3d");
    std::regex form(
        R"(Mozilla/5\.0 Test ::: quilmora\(app_version; [^;]+;locale; [^;]*;device; [^;]+;os; [^;]+;tz; [+-]\d{4};\)$)");
    EXPECT_TRUE(std::regex_match(mCanned.userAgent(), form)) << mCanned.userAgent();
}

// The screen on show was busy with its own call (a loading indicator holds its category) when the
// service demanded an update: the blocking screen still comes, and the old screen's category
// stays locked against user actions until it is gone.
TEST_F(Transport, ATakeOverGetsPastABusyScreenAndKeepsItsCategoryLocked) {
    LWFHelperNode::setJobCategorySource([] { return std::string("SelectScene"); });
    LockManager* locks = LockManager::getInstance();
    locks->retain("SelectScene");
    locks->retain("SelectScene");

    Outcome out = send(200, R"({"QM": {"status": 3, "new_version": "2.0.1"}})");
    EXPECT_FALSE(out.called);
    ASSERT_EQ(shownTakeover(), "forceUpdate");
    auto* screen = dynamic_cast<ForceUpdateScene*>(
        engine::Director::getInstance()->getRunningScene()->getChildren().front());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getNewVersion(), "2.0.1");
    auto* message = dynamic_cast<engine::Label*>(screen->getChildByName("message"));
    ASSERT_NE(message, nullptr) << "the font is missing";
    EXPECT_NE(message->getString().find("2.0.1"), std::string::npos) << message->getString();

    EXPECT_EQ(locks->getCount("SelectScene"), 1) << "cleared, then held by the take-over";
    bool acted = false;
    locks->lock("SelectScene", "onBack", [&] { return acted = true; });
    EXPECT_FALSE(acted);
    // A later maintenance reply replaces the update screen the same way.
    send(503, R"({"QM": {}})");
    EXPECT_TRUE(pumpUntil([] { return shownTakeover() == "maintenance"; }, 2));
    EXPECT_EQ(locks->getCount("SelectScene"), 1);
    resetScreen();
    LWFHelperNode::setJobCategorySource(nullptr);
}

TEST(TransportText, PercentEncodingAndDecoding) {
    EXPECT_EQ(QMWebAPI::urlEncode("a b/c~"), "a%20b%2fc~");
    EXPECT_EQ(QMWebAPI::urlEncode("\xe3\x81\x82-._"), "%e3%81%82-._");
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"a+b%2Fc", "a b/c"},          {"%41%62", "Ab"}, {"100%", "100%"}, {"ab%4", "ab%4"}, {"%", "%"},
        {"%zz", std::string(1, '\0')}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QMWebAPI::urlDecode(c.in), c.out) << c.in;
    EXPECT_EQ(decode_hex_to_char('f', 'F'), '\xff');
    EXPECT_EQ(decode_hex_to_char('g', '1'), '\x01');
}

// Holds requests so that the test decides in which order the replies come back.
class HeldClient : public engine::HttpClient {
  public:
    void send(engine::HttpRequest request, engine::HttpCallback callback) override {
        mHeld.push_back({std::move(request), std::move(callback)});
    }
    void answer(size_t i, const std::string& body) {
        engine::HttpResponse response;
        response.statusCode = 200;
        response.succeeded = true;
        response.body = body;
        mHeld[i].second(mHeld[i].first, response);
    }
    std::vector<std::pair<engine::HttpRequest, engine::HttpCallback>> mHeld;
};

TEST(TransportBatch, ABatchOfThreeIsDoneOnceAfterItsLastReplyInAnyOrder) {
    TempDir dir;
    resetClient(dir.path(), 1);
    for (std::vector<size_t> order : {std::vector<size_t>{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}) {
        HeldClient held;
        engine::HttpClient::install(&held);
        std::vector<int> answered;
        int done = 0;
        QMWebAPI* api = QMWebAPI::create();
        for (int i = 0; i < 3; ++i) {
            api->add("info.json/read/", "n=" + std::to_string(i),
                     [&answered, i](std::string, long, Json, std::string) { answered.push_back(i); });
        }
        api->retain();
        api->submit([&](bool ok) { done += ok ? 1 : 100; });
        ASSERT_EQ(held.mHeld.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            held.answer(order[k], "{}");
            runFrame();
            EXPECT_EQ(done, k == 2 ? 1 : 0);
        }
        EXPECT_EQ(answered, std::vector<int>({int(order[0]), int(order[1]), int(order[2])}));
        engine::AutoreleasePool::current().drain();
        // Only the test's own reference is left: the batch let go of itself.
        EXPECT_EQ(api->getReferenceCount(), 1u);
        api->release();
        engine::HttpClient::install(nullptr);
    }
}

// A maintenance reply used to leave the batch holding itself forever.
TEST(TransportBatch, ABatchTakenOverRunsNoDoneAndLetsGoOfItselfOnceItsRepliesAreIn) {
    TempDir dir;
    resetClient(dir.path(), 1);
    HeldClient held;
    engine::HttpClient::install(&held);
    std::vector<int> answered;
    int done = 0;
    QMWebAPI* api = QMWebAPI::create();
    for (int i = 0; i < 2; ++i) {
        api->add("info.json/read/", "n=" + std::to_string(i),
                 [&answered, i](std::string, long, Json, std::string) { answered.push_back(i); });
    }
    api->retain();
    api->submit([&](bool) { ++done; });
    ASSERT_EQ(held.mHeld.size(), 2u);
    engine::HttpResponse maintenance;
    maintenance.statusCode = 503;
    maintenance.body = R"({"stat": 0, "QM": {"status": 2}})";
    held.mHeld[0].second(held.mHeld[0].first, maintenance);
    runFrame();
    EXPECT_EQ(shownTakeover(), "maintenance");
    // The other reply is still handled; the batch is not done.
    held.answer(1, "{}");
    runFrame();
    EXPECT_EQ(answered, std::vector<int>({1}));
    EXPECT_EQ(done, 0);
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(api->getReferenceCount(), 1u);
    api->release();
    engine::HttpClient::install(nullptr);
}

}  // namespace
