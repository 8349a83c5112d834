/*
 * Runs the curl-based HTTP client against a local server and checks replies, errors, order, size
 * caps and shutdown. The test thread sends requests, the client's network thread hands each
 * outcome to a collector, and server threads run the handlers that note what arrived. Collector
 * and fixture each guard their shared data with a mutex of their own. A test therefore waits for
 * the expected number of replies before it reads them, and takes the fixture's lock before it
 * looks at what the server saw.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"

using engine::CurlHttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

// Upper bound for each wait, so a missing reply fails the test instead of hanging it. It is longer
// than the 5 seconds the slow handler may take.
constexpr auto kWait = std::chrono::seconds(10);

// Collects replies as the network thread delivers them.
class Replies {
  public:
    // The callback keeps a pointer to this object, which must outlive every delivery. The tests
    // declare it before the client, so it is destroyed after it. All three lists grow under one
    // lock, so the same index means the same reply in each.
    engine::HttpCallback callback() {
        return [this](const HttpRequest& request, const HttpResponse& response) {
            std::lock_guard<std::mutex> lock(mMutex);
            mUrls.push_back(request.url);
            mResponses.push_back(response);
            mThreads.push_back(std::this_thread::get_id());
            mChanged.notify_all();
        };
    }
    // Returns at once if enough replies are already in, and false if they do not come within the
    // time limit. More replies than asked for also count.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] { return mResponses.size() >= count; });
    }
    // Read after waitFor: the network thread appends only.
    HttpResponse at(size_t i) {
        // Hands out a copy, so the caller can go on reading without the lock. An index that has
        // not arrived yet throws.
        std::lock_guard<std::mutex> lock(mMutex);
        return mResponses.at(i);
    }
    std::vector<std::string> urls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mUrls;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads;
    }

  private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mUrls;
    std::vector<HttpResponse> mResponses;
    std::vector<std::thread::id> mThreads;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one; getsockname then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    // The kernel reports the port in network byte order, while a URL needs the plain number.
    return ntohs(address.sin_port);
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mServer.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hi", "text/plain");
        });
        mServer.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads, so what they record is written under the lock.
            std::lock_guard<std::mutex> lock(mMutex);
            mSeenBody = req.body;
            mSeenUserAgent = req.get_header_value("User-Agent");
            mSeenContentType = req.get_header_value("Content-Type");
            res.set_content("got:" + req.body, "text/plain");
        });
        mServer.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("maintenance", "text/html");
        });
        mServer.Get(R"(/n/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mMutex);
            // The captured number is kept in order of arrival, to be compared with the order of
            // sending.
            mSeenOrder.push_back(req.matches[1]);
            res.set_content(req.matches[1], "text/plain");
        });
        // A body of /size/N bytes, with its length announced or (/chunked/N) sent in chunks.
        mServer.Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        mServer.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The provider is called again and again after this handler has returned, so the
            // remaining count lives on the heap and is shared by every copy of the lambda.
            auto left = std::make_shared<size_t>(std::stoul(req.matches[1]));
            res.set_chunked_content_provider("text/plain", [left](size_t, httplib::DataSink& sink) {
                // Blocks of at most 64 KiB: a body of 8388609 bytes goes out as 128 full blocks
                // and one of a single byte.
                const size_t n = std::min<size_t>(*left, 65536);
                if (n > 0) sink.write(std::string(n, 'x').data(), n);
                *left -= n;
                // Ends the chunked body. A size of zero writes nothing and ends on the first call.
                if (*left == 0) sink.done();
                return true;
            });
        });
        // Answers only when the test releases it (or after a while).
        mServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mMutex);
            mSlowArrived = true;
            mChanged.notify_all();
            // Waiting gives up the lock, so other handlers and the test can take it meanwhile. The
            // time limit lets the handler finish even if no one releases it.
            mChanged.wait_for(lock, std::chrono::seconds(5), [this] { return mReleased; });
            res.set_content("late", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known by the time a test builds a
        // URL.
        mPort = mServer.bind_to_any_port("127.0.0.1");
        ASSERT_GT(mPort, 0);
        mServerThread = std::thread([this] { mServer.listen_after_bind(); });
    }

    void TearDown() override {
        {
            // Wakes a slow handler that is still waiting, so that joining the server thread does
            // not have to sit out its time limit. The inner block drops the lock before the join,
            // because the woken handler needs it to go on.
            std::lock_guard<std::mutex> lock(mMutex);
            mReleased = true;
            mChanged.notify_all();
        }
        mServer.stop();
        mServerThread.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }

    static HttpRequest get(const std::string& url) {
        HttpRequest request;
        request.url = url;
        return request;
    }

    bool waitForSlowRequest() {
        std::unique_lock<std::mutex> lock(mMutex);
        // The flag stays set, so this also succeeds when the request arrived before the call.
        return mChanged.wait_for(lock, kWait, [this] { return mSlowArrived; });
    }

    httplib::Server mServer;
    std::thread mServerThread;
    int mPort = 0;

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mSeenBody, mSeenUserAgent, mSeenContentType;
    std::vector<std::string> mSeenOrder;
    bool mSlowArrived = false;
    bool mReleased = false;
};

TEST_F(HttpClientTest, GetAndPostDeliverStatusBodyAndHeadersOnTheNetworkThread) {
    Replies replies;
    CurlHttpClient client;
    client.send(get(url("/hello")), replies.callback());

    HttpRequest post;
    post.method = HttpRequest::Method::POST;
    post.url = url("/echo");
    post.headers = {"User-Agent: quilmora-test ::: quilmora(app_version; 1.0.0;)"};
    // The explicit length of 18 keeps the zero byte and the three letters after it; without it the
    // string would end at the zero.
    post.body = std::string("a=1&b=%20&bin=\0end", 18);
    client.send(post, replies.callback());
    ASSERT_TRUE(replies.waitFor(2));

    HttpResponse hello = replies.at(0);
    EXPECT_EQ(hello.statusCode, 200);
    EXPECT_TRUE(hello.succeeded);
    EXPECT_EQ(hello.errorText, "");
    EXPECT_EQ(hello.body, "hi");
    // The server sent this header as X-Reply, so the lookup must ignore case. A header that was
    // not sent reads as empty.
    EXPECT_EQ(hello.header("x-reply"), "yes");
    EXPECT_EQ(hello.header("Content-Type"), "text/plain");
    EXPECT_EQ(hello.header("X-Missing"), "");

    HttpResponse echo = replies.at(1);
    EXPECT_EQ(echo.statusCode, 200);
    EXPECT_TRUE(echo.succeeded);
    EXPECT_EQ(echo.body, "got:" + post.body);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        EXPECT_EQ(mSeenBody, post.body);
        EXPECT_EQ(mSeenUserAgent, "quilmora-test ::: quilmora(app_version; 1.0.0;)");
        // The request sets no content type; this is the one libcurl sends with a POST by default.
        EXPECT_EQ(mSeenContentType, "application/x-www-form-urlencoded");
    }

    // Callbacks must not run on the thread that called send.
    for (std::thread::id id : replies.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(HttpClientTest, ErrorStatusesAreRepliesButNotSuccesses) {
    struct Case {
        const char* path;
        long status;
        const char* body;
    };
    const Case cases[] = {{"/missing", 404, ""}, {"/busy", 503, "maintenance"}};
    Replies replies;
    CurlHttpClient client;
    for (const Case& c : cases) client.send(get(url(c.path)), replies.callback());
    ASSERT_TRUE(replies.waitFor(2));
    for (size_t i = 0; i < 2; i++) {
        HttpResponse response = replies.at(i);
        EXPECT_EQ(response.statusCode, cases[i].status) << cases[i].path;
        EXPECT_FALSE(response.succeeded) << cases[i].path;
        // An HTTP error is still a complete reply: the status and body are delivered, and the
        // error text stays empty.
        EXPECT_EQ(response.errorText, "") << cases[i].path;
        // An empty expected body means that the body is not checked, as for the server's own 404
        // answer.
        if (*cases[i].body) {
            EXPECT_EQ(response.body, cases[i].body);
        }
    }
}

TEST_F(HttpClientTest, NoConnectionOrTimeOutFailsWithCurlsMessage) {
    Replies replies;
    CurlHttpClient client;
    client.send(get("http://127.0.0.1:" + std::to_string(closedPort()) + "/hello"), replies.callback());
    HttpRequest slow = get(url("/slow"));
    // Far shorter than the slow handler's wait, so the client gives up first.
    slow.timeoutMs = 300;
    client.send(slow, replies.callback());
    ASSERT_TRUE(replies.waitFor(2));

    HttpResponse refused = replies.at(0);
    // Status 0 marks a request that got no HTTP reply; the reason is then in the error text.
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_FALSE(refused.succeeded);
    // Only a fragment is compared, since the full message is worded by curl.
    EXPECT_NE(refused.errorText.find("connect"), std::string::npos) << refused.errorText;
    EXPECT_EQ(refused.body, "");

    HttpResponse late = replies.at(1);
    EXPECT_EQ(late.statusCode, 0);
    EXPECT_FALSE(late.succeeded);
    EXPECT_NE(late.errorText.find("timed out"), std::string::npos) << late.errorText;
    EXPECT_EQ(late.body, "");
}

TEST_F(HttpClientTest, RequestsAreServedAndDeliveredInOrder) {
    const int count = 8;
    Replies replies;
    CurlHttpClient client;
    std::vector<std::string> expected;
    for (int i = 0; i < count; i++) {
        expected.push_back(url("/n/" + std::to_string(i)));
        client.send(get(expected.back()), replies.callback());
    }
    ASSERT_TRUE(replies.waitFor(count));
    // The collector proves the order of delivery, and the server's list further down proves the
    // order of arrival.
    EXPECT_EQ(replies.urls(), expected);
    for (int i = 0; i < count; i++) EXPECT_EQ(replies.at(i).body, std::to_string(i));
    std::lock_guard<std::mutex> lock(mMutex);
    ASSERT_EQ(mSeenOrder.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; i++) EXPECT_EQ(mSeenOrder[i], std::to_string(i));
}

// A reply longer than the request's cap fails as no reply, whether its length is announced or not.
TEST_F(HttpClientTest, RepliesOverTheCapFailWithoutABody) {
    constexpr size_t cap = HttpRequest::kDefaultMaxReplyBytes;
    EXPECT_EQ(cap, 8u * 1024 * 1024);
    struct Case {
        const char* form;
        size_t size;
        // Whether the reply should be accepted: a body of exactly the cap still is, one byte more
        // is not.
        bool taken;
    } cases[] = {
        {"/size/", cap, true},
        {"/size/", cap + 1, false},
        {"/chunked/", cap, true},
        {"/chunked/", cap + 1, false},
        {"/chunked/", 20 * cap, false},
    };
    Replies replies;
    CurlHttpClient client;
    // Chunked replies announce no length, so for them the cap can only be noticed while the bytes
    // come in.
    for (const Case& c : cases) client.send(get(url(c.form + std::to_string(c.size))), replies.callback());
    ASSERT_TRUE(replies.waitFor(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        HttpResponse response = replies.at(i);
        const std::string name = c.form + std::to_string(c.size);
        if (c.taken) {
            EXPECT_EQ(response.statusCode, 200) << name;
            EXPECT_EQ(response.body.size(), c.size) << name;
        } else {
            EXPECT_EQ(response.statusCode, 0) << name;
            EXPECT_FALSE(response.succeeded) << name;
            EXPECT_TRUE(response.body.empty()) << name;
            // The text names the cap, 8 * 1024 * 1024, and not the size of the reply.
            EXPECT_EQ(response.errorText, "reply larger than 8388608 bytes") << name;
        }
    }
    // A request may set a smaller cap of its own.
    HttpRequest small = get(url("/size/100"));
    // One byte less than the reply, so it must fail although it is far below the default cap.
    small.maxReplyBytes = 99;
    client.send(small, replies.callback());
    ASSERT_TRUE(replies.waitFor(std::size(cases) + 1));
    EXPECT_EQ(replies.at(std::size(cases)).statusCode, 0);
}

// Every request is answered exactly once, also when the client goes away with work pending.
TEST_F(HttpClientTest, ShutdownAbortsTheRequestInFlightAndCancelsTheQueue) {
    Replies replies;
    CurlHttpClient client;
    client.send(get(url("/slow")), replies.callback());
    client.send(get(url("/hello")), replies.callback());
    // Makes sure the first request has reached the server before the shutdown, so that one request
    // is aborted in flight and not merely dropped from the queue.
    ASSERT_TRUE(waitForSlowRequest());
    client.shutdown();
    ASSERT_TRUE(replies.waitFor(2));
    for (size_t i = 0; i < 2; i++) {
        HttpResponse response = replies.at(i);
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_FALSE(response.succeeded);
        EXPECT_NE(response.errorText.find("cancelled"), std::string::npos) << response.errorText;
    }

    // After the shutdown a request is still answered, as cancelled, and on the thread that calls
    // send.
    client.send(get(url("/hello")), replies.callback());
    ASSERT_TRUE(replies.waitFor(3));
    EXPECT_NE(replies.at(2).errorText.find("cancelled"), std::string::npos);
    EXPECT_EQ(replies.threads()[2], std::this_thread::get_id());
    // A second shutdown has to be accepted as well.
    client.shutdown();
}

}  // namespace
