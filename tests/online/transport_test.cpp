// The batch transport and the common reply block, against canned replies over real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <regex>
#include <thread>

#include "Classes/data/EditData.h"
#include "Classes/data/FlagData.h"
#include "Classes/data/LockManager.h"
#include "Classes/data/NetWorkData.h"
#include "Classes/data/SimpleSave.h"
#include "Classes/GameBM/VazadeData.h"
#include "Classes/data/UserData.h"
#include "Classes/online/OnlineHooks.h"
#include "Classes/screens/ForceUpdateScene.h"
#include "Classes/ui/LWFHelperNode.h"
#include "OnlineFixture.h"
#include "engine/core/Log.h"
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
    // The handler runs on a server thread while the test thread sets the answer and reads what was
    // captured, so both sides take mMutex.
    CannedService() {
        mServer.Post(R"(/rc/13/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mMutex);
            mBodies.push_back(req.body);
            mUserAgent = req.get_header_value("User-Agent");
            res.status = mStatus;
            res.set_content(mBody, "application/json");
        });
        // Binding comes before the thread starts, so the port is known when the constructor
        // returns and a client can be pointed at it without waiting.
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
    }
    // Stopping makes listen_after_bind return, which lets the join end. Destroying a thread that
    // is still joinable would terminate the whole test program.
    ~CannedService() {
        mServer.stop();
        mThread.join();
    }
    // The answer stays in force until it is replaced, so one call here can serve a batch of
    // several requests.
    void answer(int status, std::string body) {
        std::lock_guard<std::mutex> lock(mMutex);
        mStatus = status;
        mBody = std::move(body);
    }
    int port() const { return mPort; }
    // The body is returned as a copy made under the lock, since a new request may grow mBodies as
    // soon as the lock is released. Before the first request it is empty.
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
    // Started in the constructor body and not in an initializer, so the members declared below it
    // are already built when the handler can first run.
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
    // The members are built before SetUp runs, so the server already has its port. gtest makes a
    // new fixture for each test, which therefore gets its own directory and server.
    void SetUp() override { resetClient(mDir.path(), mCanned.port()); }
    // Runs before the members are destroyed, so objects left in the pool are released while the
    // server and the directory still exist.
    void TearDown() override { engine::AutoreleasePool::current().drain(); }

    // The callback of the call and the end of the batch are recorded apart, because a take-over
    // must suppress both.
    struct Outcome {
        bool called = false;
        bool done = false;
        long code = 0;
        Json reply;
        std::string err;
    };
    Outcome send(int status, const std::string& body) {
        mCanned.answer(status, body);
        // Shared with the callbacks, because the wait below can end on a take-over or a timeout
        // while the batch still holds them. A plain local would then be written after its scope
        // has ended.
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
    // The called column also stands for the end of the batch. A 503 with "QM": {} takes over
    // although the block is empty, while a 503 with stat 0 and no block hands over both the parsed
    // reply and an error text. At status 200 a block that is not an object does no harm.
    struct Case {
        int status;
        const char* body;
        bool called;
        bool object;  // the callback gets the parsed reply
        bool failed;  // the callback gets an error text
        const char* takeover;
    } cases[] = {
        {200, "{}", true, true, false, ""},
        {200, R"({"stat": 1, "QM": {"status": 1}})", true, true, false, ""},
        {200, R"({"QM": {"status": 3}})", false, false, false, "forceUpdate"},
        {200, R"({"stat": 1, "QM": 3})", true, true, false, ""},
        {503, R"({"QM": {}})", false, false, false, "maintenance"},
        {503, "<html>down</html>", true, false, true, ""},
        {503, R"({"stat": 0})", true, true, true, ""},
        // A 503 takes over only with a block to show; otherwise it is a failed call.
        {503, R"({"stat": 1, "QM": 5})", true, true, true, ""},
        {503, R"({"stat": 1, "QM": "down"})", true, true, true, ""},
        {503, R"({"stat": 1, "QM": [1]})", true, true, true, ""},
        {503, R"({"stat": 1, "QM": null})", true, true, true, ""},
        {200, "", true, false, true, ""},
        {500, "not json", true, false, true, ""},
    };
    for (const Case& c : cases) {
        // A blocking screen left by the previous row would end the wait in send early and be taken
        // for this row's result.
        resetScreen();
        Outcome out = send(c.status, c.body);
        EXPECT_EQ(out.called, c.called) << c.body;
        EXPECT_EQ(out.done, c.called) << c.body;
        EXPECT_EQ(shownTakeover(), c.takeover) << c.body;
        // Without a callback the outcome still holds its defaults, code 0 and an empty error, so
        // these checks would say nothing about the reply.
        if (c.called) {
            EXPECT_EQ(out.code, c.status) << c.body;
            EXPECT_EQ(!out.err.empty(), c.failed) << c.body;
            EXPECT_EQ(out.reply.is_object(), c.object) << c.body;
        }
    }
}

// A reply over the cap is no reply (a network failure); what is taken is logged only by its head.
TEST_F(Transport, HugeRepliesFailAndAreLoggedOnlyByTheirHead) {
    // 1 << 20 is 1,048,576 bytes of padding and must pass; 9 << 20 is 9,437,184 and must not. The
    // cap lies somewhere between the two.
    struct Case {
        size_t padding;
        bool taken;
    } cases[] = {{1 << 20, true}, {9 << 20, false}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        Outcome out = send(200, R"({"stat": 1, "pad": ")" + std::string(c.padding, 'a') + R"("})");
        ASSERT_TRUE(out.called);
        EXPECT_EQ(out.err.empty(), c.taken) << c.padding;
        // The server does send status 200 for the larger body too, but the callback sees code 0,
        // as for a reply that did not arrive.
        EXPECT_EQ(out.code, c.taken ? 200 : 0) << c.padding;
        if (c.taken) {
            EXPECT_EQ(out.reply["pad"].string_value().size(), c.padding);
        }
        std::istringstream lines(log.text());
        // The padding has no line break, so a body logged whole would give one line of over a
        // million characters. The failure message is cut to 80 for the same reason.
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 1000u) << line.substr(0, 80);
    }
}

TEST_F(Transport, TheCommonBlockStoresCoinsAndTheServerClock) {
    UserData::setUid("someone");
    // The rows build on each other: each one states what is stored after its own reply and those
    // before it. A coin of -1 leaves the 12 and a coin of "5" leaves the 0, so negative numbers
    // and strings are ignored there. A time is also taken from a numeric string such as "900", and
    // 950.7 is cut to 950.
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
    // Starts at a value that no row expects, so the final check also proves that the hook ran.
    int shown = -1;
    gOnlineHooks().headerSetCoin = [&](int coin) { shown = coin; };
    for (const Case& c : cases) {
        send(200, c.body);
        EXPECT_EQ(UserData::getCoin(), c.coin) << c.body;
        EXPECT_EQ(NetWorkData::getServerTime(), c.time) << c.body;
    }
    // The third row is the last to store a coin, and the refused or absent coins after it must not
    // have reached the header with another value.
    EXPECT_EQ(shown, 0);
}

TEST_F(Transport, ReplyTimesBeyondTheRangeOfLongClamp) {
    UserData::setUid("someone");
    // Both calls of the batch get this same body, and each has its own field in it:
    // next_free_upload_time for the upload and grant_next_time for the present.
    mCanned.answer(200, R"({"stat": 1, "next_free_upload_time": 1e300, "grant_next_time": 1e300})");
    QMWebAPI* api = QMWebAPI::create();
    api->upload_vazade("vid", "0 0 0 1\n", 90, 6, "", nullptr);
    api->setPresent(PRESENT_AD, nullptr);
    ASSERT_TRUE(submitAndWait(api));
    // Where long has 64 bits, LONG_MAX is not exact as a double and rounds up to 2^63, so the
    // expected value goes through the same conversion before the comparison.
    EXPECT_EQ(EditData::getUploadFreeTime(), static_cast<double>(LONG_MAX));
    // The next grant lies beyond any server time.
    NetWorkData::setServerTime(2000000000);
    // Had 1e300 turned into a negative or small number, the grant would lie in the past of this
    // clock and the incentive would be enabled.
    EXPECT_FALSE(FlagData::isADIncentiveEnabled());
}

// The transaction of a play or upload is known only by a string id: a reply with stat 1 and an id
// of another type (or none) is a failed call that keeps the stored transaction.
TEST_F(Transport, ATransactionIdOfTheWrongTypeFailsTheCall) {
    UserData::setUid("someone");
    struct Case {
        const char* body;
        bool ok;
        const char* stored;
    } cases[] = {
        {R"({"stat": 1, "transaction_id": "t-9"})", true, "t-9"},
        {R"({"stat": 1, "transaction_id": 9})", false, "earlier"},
        {R"({"stat": 1, "transaction_id": ""})", false, "earlier"},
        {R"({"stat": 1, "transaction_id": null})", false, "earlier"},
        {R"({"stat": 1, "transaction_id": ["t-9"]})", false, "earlier"},
        {R"({"stat": 1})", false, "earlier"},
        {R"({"stat": 2, "transaction_id": 9})", false, "earlier"},
    };
    for (const Case& c : cases) {
        mCanned.answer(200, c.body);
        // Play and upload share one stored transaction id, so each row is run against both calls.
        for (int upload = 0; upload < 2; ++upload) {
            // Set again before each call, as the first row stores "t-9". Finding "earlier"
            // afterwards then shows that this very call left it alone.
            NetWorkData::setTransactionId("earlier");
            // Starts as the opposite of the expected result, so a callback that does not run fails
            // the check instead of passing by chance.
            bool ok = !c.ok;
            QMWebAPI* api = QMWebAPI::create();
            if (upload) {
                api->bigin_upload(10, [&ok](int, bool success) { ok = success; });
            } else {
                api->begin_play("yid", 10, [&ok](int, bool success, int) { ok = success; });
            }
            ASSERT_TRUE(submitAndWait(api));
            EXPECT_EQ(ok, c.ok) << c.body << (upload ? " upload" : " play");
            EXPECT_EQ(NetWorkData::getTransactionId(), c.stored) << c.body << (upload ? " upload" : " play");
        }
    }
    // A downloaded chart whose text is not text is no chart.
    mCanned.answer(200, R"({"stat": 1, "vazade_info": {"vazade_id": "v", "vazade_data": 12}})");
    bool called = false;
    // A non-null marker that is not dereferenced. A null record at the end can then come only from
    // the callback, not from the initial value.
    VazadeData* record = reinterpret_cast<VazadeData*>(1);
    QMWebAPI* api = QMWebAPI::create();
    api->download_youtube_vazade("yid", [&](int, VazadeData* r) {
        called = true;
        record = r;
    });
    ASSERT_TRUE(submitAndWait(api));
    EXPECT_TRUE(called);
    EXPECT_EQ(record, nullptr);
}

TEST_F(Transport, RequestsCarryTheUserAgentAndEncodedBodies) {
    NetWorkData::setUserAgent("Mozilla/5.0 Test");
    UserData::setUid("u1");
    QMWebAPI* api = QMWebAPI::create();
    api->createAccount("a b/c~&=", nullptr);
    ASSERT_TRUE(submitAndWait(api));
    // The space becomes %20, the slash %2f, the ampersand %26 and the equals sign %3d, with
    // lower-case hex digits, while the tilde passes as it is. Encoding & and = keeps the name from
    // being read as further form fields.
    EXPECT_EQ(mCanned.lastBody(), "username=a%20b%2fc~%26%3d");
    // The agent set above must come first, followed by the application's own fields. The locale
    // and device may be empty-looking only as the pattern lets them: the locale can be empty, the
    // device cannot. The time zone is a sign and four digits, such as +0900.
    std::regex form(
        R"(Mozilla/5\.0 Test ::: quilmora\(app_version; [^;]+;locale; [^;]*;device; [^;]+;os; [^;]+;tz; [+-]\d{4};\)$)");
    EXPECT_TRUE(std::regex_match(mCanned.userAgent(), form)) << mCanned.userAgent();
}

// The screen on show was busy with its own call (a loading indicator holds its category) when the
// service demanded an update: the blocking screen still comes, and the old screen's category
// stays locked against user actions until it is gone.
TEST_F(Transport, ATakeOverGetsPastABusyScreenAndKeepsItsCategoryLocked) {
    // The source is global state, so it is put back at the end of the test. Until then every
    // screen that asks gets this one category.
    LWFHelperNode::setJobCategorySource([] { return std::string("SelectScene"); });
    LockManager* locks = LockManager::getInstance();
    // Two holds stand for the busy screen. A take-over that waited for the category to become free
    // would not show up at all.
    locks->retain("SelectScene");
    locks->retain("SelectScene");

    Outcome out = send(200, R"({"QM": {"status": 3, "new_version": "2.0.1"}})");
    EXPECT_FALSE(out.called);
    ASSERT_EQ(shownTakeover(), "forceUpdate");
    auto* screen = dynamic_cast<ForceUpdateScene*>(
        engine::Director::getInstance()->getRunningScene()->getChildren().front());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getNewVersion(), "2.0.1");
    // This test names SelectScene the category of every screen, so the update screen's dialog
    // holds it too.
    EXPECT_EQ(locks->getCount("SelectScene"), 2) << "cleared, then held by the take-over and the dialog";
    bool acted = false;
    // The category is still held, so the action handed to lock must not run. This is how a press
    // on the old screen would arrive.
    locks->lock("SelectScene", "onBack", [&] { return acted = true; });
    EXPECT_FALSE(acted);
    // The label is not expected at once when the screen appears, so frames are run until it has
    // been added.
    ASSERT_TRUE(pumpUntil([&] { return screen->getChildByName("version") != nullptr; }, 2)) << "the font is missing";
    auto* version = dynamic_cast<engine::Label*>(screen->getChildByName("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version->getString().find("2.0.1"), std::string::npos) << version->getString();

    // A later maintenance reply replaces the update screen the same way.
    send(503, R"({"QM": {}})");
    // The update screen is still up, which already satisfies the wait inside send. It may return
    // before the new reply is handled, so the change of screen needs a wait of its own.
    EXPECT_TRUE(pumpUntil([] { return shownTakeover() == "maintenance"; }, 2));
    EXPECT_GE(locks->getCount("SelectScene"), 1);
    resetScreen();
    LWFHelperNode::setJobCategorySource(nullptr);
}

TEST(TransportText, PercentEncodingAndDecoding) {
    EXPECT_EQ(QMWebAPI::urlEncode("a b/c~"), "a%20b%2fc~");
    // Encoding works byte by byte: one character of three UTF-8 bytes gives three escapes, while
    // the hyphen, dot and underscore stay as they are.
    EXPECT_EQ(QMWebAPI::urlEncode("\xe3\x81\x82-._"), "%e3%81%82-._");
    // The expected text is a std::string because "%zz" decodes to a single zero byte, which a C
    // string could not tell from an empty result. An escape cut short, as in "ab%4", is copied
    // unchanged.
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"a+b%2Fc", "a b/c"},          {"%41%62", "Ab"}, {"100%", "100%"}, {"ab%4", "ab%4"}, {"%", "%"},
        {"%zz", std::string(1, '\0')}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QMWebAPI::urlDecode(c.in), c.out) << c.in;
    // Upper and lower case count alike: 15 * 16 + 15 is 255. A character that is no hex digit
    // counts as 0, so 'g' and '1' give 0 * 16 + 1.
    EXPECT_EQ(decode_hex_to_char('f', 'F'), '\xff');
    EXPECT_EQ(decode_hex_to_char('g', '1'), '\x01');
}

// Holds requests so that the test decides in which order the replies come back.
class HeldClient : public engine::HttpClient {
  public:
    // Nothing is answered here, so a request stays in flight until the test calls its callback.
    void send(engine::HttpRequest request, engine::HttpCallback callback) override {
        mHeld.push_back({std::move(request), std::move(callback)});
    }
    // Answered entries stay in the list, so an index keeps its meaning for the whole test and
    // later requests follow on. Callers run a frame before they check the effect.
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
    // No request reaches this port, since the held client is installed before the batch is built.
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
        // The extra reference keeps the object alive past the drain, so its count can still be
        // read.
        api->retain();
        // A failed end adds 100 and a good one 1, so a sum of 1 rules out both a failure and a
        // second run.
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
        // The client lives on the stack of this round, so it is uninstalled before it goes out of
        // scope.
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
    // Built by hand because answer gives status 200, and this reply needs a 503.
    engine::HttpResponse maintenance;
    maintenance.statusCode = 503;
    maintenance.body = R"({"stat": 0, "QM": {"status": 2}})";
    held.mHeld[0].second(held.mHeld[0].first, maintenance);
    runFrame();
    EXPECT_EQ(shownTakeover(), "maintenance");
    // The other reply is still handled; the batch is not done.
    held.answer(1, "{}");
    runFrame();
    // Call 0 was taken over, so its callback must stay silent even after the batch has received
    // its last reply.
    EXPECT_EQ(answered, std::vector<int>({1}));
    EXPECT_EQ(done, 0);
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(api->getReferenceCount(), 1u);
    api->release();
    engine::HttpClient::install(nullptr);
}

// A result and an evaluation whose replies took the application over are resent by the next
// resend of pending data, the result under its own serial number.
TEST(TransportBatch, CallsOfATakenOverBatchAreResentLater) {
    TempDir dir;
    resetClient(dir.path(), 1);
    UserData::setUid("someone");
    for (const char* takeover : {R"({"stat": 0, "QM": {"status": 2}})", R"({"stat": 1, "QM": {"status": 3}})"}) {
        resetScreen();
        // Clears the pending calls of the previous round. The uid is set after this, so that the
        // round starts with one whatever the save held.
        SimpleSave::getInstance()->deleteSave();
        UserData::setUid("someone");
        HeldClient held;
        engine::HttpClient::install(&held);
        QMWebAPI* api = QMWebAPI::create();
        api->store_results("yid", 1000, 3, nullptr);
        api->evaluation_regist("yid", 4);
        api->submit(nullptr);
        ASSERT_EQ(held.mHeld.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            engine::HttpResponse response;
            // The status follows from the body: the block with status 2 comes with a 503, the one
            // with status 3 with a 200. Both kinds of take-over are covered this way.
            response.statusCode = std::string(takeover).find("\"status\": 2") != std::string::npos ? 503 : 200;
            response.body = takeover;
            held.mHeld[i].second(held.mHeld[i].first, response);
        }
        runFrame();
        EXPECT_NE(shownTakeover(), "") << takeover;
        // Cuts out the name and value up to the next ampersand, so "a=1&play_serial_no=7&b=2"
        // gives "play_serial_no=7". If the field is last, find returns npos and substr stops at
        // the end of the body.
        auto serialOf = [](const std::string& body) {
            const size_t at = body.find("play_serial_no=");
            return at == std::string::npos ? std::string("none") : body.substr(at, body.find('&', at) - at);
        };
        const std::string firstSerial = serialOf(held.mHeld[0].first.body);

        QMWebAPI* again = QMWebAPI::create();
        again->upload_miss_datas();
        again->submit(nullptr);
        // The two requests already answered are still in the list, so the resent ones are numbers
        // 2 and 3.
        ASSERT_EQ(held.mHeld.size(), 4u) << takeover;
        std::vector<std::string> paths{held.mHeld[2].first.url, held.mHeld[3].first.url};
        // Sorted so that the checks do not depend on the order in which the pending calls are
        // resent.
        std::sort(paths.begin(), paths.end());
        EXPECT_NE(paths[0].find("store_results"), std::string::npos) << paths[0];
        EXPECT_NE(paths[1].find("evaluation_regist"), std::string::npos) << paths[1];
        const std::string resent =
            held.mHeld[2].first.url.find("result") != std::string::npos ? held.mHeld[2].first.body : held.mHeld[3].first.body;
        EXPECT_EQ(serialOf(resent), firstSerial);
        // Without this, two bodies lacking the field would both give "none" and pass as equal.
        EXPECT_NE(firstSerial, "none");
        // A reply with stat 1 must remove the calls from the pending lists, or they would be sent
        // again at every later resend.
        for (size_t i = 2; i < 4; ++i) held.answer(i, R"({"stat": 1})");
        runFrame();
        EXPECT_TRUE(NetWorkData::getMissResults().empty());
        EXPECT_TRUE(NetWorkData::getMissEvaluation().empty());
        engine::AutoreleasePool::current().drain();
        engine::HttpClient::install(nullptr);
    }
    resetScreen();
}

}  // namespace
