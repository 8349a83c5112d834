// The play host and the screen base call the service client: a quit paid play rolls its coin
// transaction back, every screen start resends what earlier sends failed to deliver. A real HTTP
// server on 127.0.0.1 records what arrives.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Classes/GameBM/VazadeData.h"
#include "Classes/online/QMWebAPI.h"
#include "Classes/scene/RuraZizoredorScene.h"
#include "NamedScreen.h"
#include "WiringFixture.h"

namespace {

struct Arrival {
    std::string path;
    std::string body;
};

class ServiceCalls : public WiringFixture {
  protected:
    void SetUp() override {
        WiringFixture::SetUp();
        const char* root = std::getenv("QUILMORA_SERVICE_ROOT");
        mPreviousRoot = root ? root : "";
        mServer.Post(R"(/rc/13/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mMutex);
            mArrivals.push_back({req.matches[1], req.body});
            mChanged.notify_all();
            res.set_content(R"({"stat": 1})", "application/json");
        });
        const int port = mServer.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        setenv("QUILMORA_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
        QMWebAPI::initBaseAddresses();
    }
    void TearDown() override {
        mServer.stop();
        mThread.join();
        // Back to the address the test run gives, so later tests do not reach the default one.
        if (mPreviousRoot.empty()) {
            unsetenv("QUILMORA_SERVICE_ROOT");
        } else {
            setenv("QUILMORA_SERVICE_ROOT", mPreviousRoot.c_str(), 1);
        }
        QMWebAPI::initBaseAddresses();
        WiringFixture::TearDown();
    }
    // Waits until `count` requests have arrived (or 5 s passed) and returns what has.
    std::vector<Arrival> arrivals(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mArrivals.size() >= count; });
        return mArrivals;
    }

    httplib::Server mServer;
    std::string mPreviousRoot;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Arrival> mArrivals;
};

TEST_F(ServiceCalls, OnlyAQuitPaidPlayRollsItsTransactionBack) {
    NetWorkData::setTransactionId("tx-9");
    VazadeData* record = VazadeData::create();
    record->vazade_id = "c-1";
    struct Case {
        DS_STAGE stage;
        END_STATUS status;
    };
    // The ones that send nothing first: requests arrive in order, so any of them would come first.
    // (A finished or failed play goes on to the result screen, which settles the coins itself.)
    for (Case c : {Case{3, 3}, Case{2, 3}, Case{5, 3}}) {
        ASSERT_TRUE(RuraZizoredorScene::nextScene(c.stage, 0, c.status, record, Scores()));
    }
    const std::vector<Arrival> got = arrivals(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "account.json/rollback_coin_transaction/");
    EXPECT_NE(got[0].body.find("&transaction_id=tx-9"), std::string::npos) << got[0].body;
}

TEST_F(ServiceCalls, AScreenStartResendsAPendingEvaluation) {
    QMWebAPI::addMissEvaluation("yid-4", 3);
    engine::Director::getInstance()->runWithScene(NamedScreen::createScene("Any"));
    const std::vector<Arrival> got = arrivals(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "vazade.json/evaluation_regist/");
    EXPECT_NE(got[0].body.find("&vazade_id=yid-4&"), std::string::npos) << got[0].body;
}

}  // namespace
