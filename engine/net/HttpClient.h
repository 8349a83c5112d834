#pragma once
// HTTP requests served one after another on a network thread. The reply is delivered on that
// thread; callers post whatever handling touches game state to the main thread themselves.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpRequest {
    enum class Method { GET, POST };

    Method method = Method::GET;
    std::string url;
    // Whole header lines, such as "User-Agent: name".
    std::vector<std::string> headers;
    // Sent as a form body for POST (no content type set means the client's form default).
    std::string body;
    long connectTimeoutMs = 30000;
    // Limit for the whole exchange.
    long timeoutMs = 60000;
    // The largest reply body taken: a longer one ends the exchange as a failure without a reply,
    // so that a runaway or hostile server cannot fill the memory.
    size_t maxReplyBytes = kDefaultMaxReplyBytes;

    static constexpr size_t kDefaultMaxReplyBytes = 8u << 20;
};

struct HttpResponse {
    // HTTP status; 0 when no reply came (no connection, time-out, cancelled).
    long statusCode = 0;
    // True when a reply came with a 2xx status.
    bool succeeded = false;
    // Why the exchange failed without a reply (empty when a reply came, whatever its status).
    std::string errorText;
    std::string body;
    // Header lines of the reply without the status line and line ends ("Content-Type: text/plain").
    std::vector<std::string> headers;

    // Value of the first header of that name (case-insensitive), "" when absent.
    std::string header(const std::string& name) const;
};

using HttpCallback = std::function<void(const HttpRequest& request, const HttpResponse& response)>;

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // Queues a request; the callback runs exactly once on the network thread, in request order.
    virtual void send(HttpRequest request, HttpCallback callback) = 0;

    // The client in use: an installed one, else a process-wide CurlHttpClient made on first use.
    static HttpClient& getInstance();
    // Installs a client (not owned); nullptr goes back to the process-wide one.
    static void install(HttpClient* client);
};

// libcurl on one worker thread. Destroying it (or shutdown()) aborts the request in flight,
// answers the queued ones as cancelled and joins the thread.
class CurlHttpClient : public HttpClient {
  public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // After shutdown, a request sent is answered at once (on the caller's thread) as cancelled.
    void send(HttpRequest request, HttpCallback callback) override;
    void shutdown();

  private:
    struct Job {
        HttpRequest request;
        HttpCallback callback;
    };

    void run();
    HttpResponse perform(const HttpRequest& request);
    static void cancel(Job& job);

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mQueue;
    std::atomic<bool> mStopping{false};
    std::thread mThread;
};

}  // namespace engine
