#include <curl/curl.h>

#include <memory>
#include <string>
#include <mutex>

#include "engine/net/HttpClient.h"

namespace engine {

namespace {

const char* const kCancelledText = "request cancelled: the HTTP client is shutting down";

// The reply body so far and its cap.
struct BodySink {
    std::string* body;
    size_t cap;
    bool overCap = false;
};

// Refusing the bytes (returning less than was given) makes libcurl end the transfer at once.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t bytes = size * count;
    if (bytes > sink->cap - sink->body->size()) {
        sink->overCap = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Keeps the header lines of the last reply only (a "100 Continue" or redirect starts a new block).
size_t appendHeader(char* data, size_t size, size_t count, void* target) {
    auto* headers = static_cast<std::vector<std::string>*>(target);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        headers->clear();
    } else if (!line.empty()) {
        headers->push_back(std::move(line));
    }
    return size * count;
}

// Lets shutdown abort a transfer that is waiting on a slow server.
int checkStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    initCurlOnce();
    mThread = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
    shutdown();
}

void CurlHttpClient::send(HttpRequest request, HttpCallback callback) {
    Job job{std::move(request), std::move(callback)};
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mStopping) {
            mQueue.push_back(std::move(job));
            mWake.notify_one();
            return;
        }
    }
    cancel(job);
}

void CurlHttpClient::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mWake.notify_one();
    }
    if (mThread.joinable()) mThread.join();
}

void CurlHttpClient::cancel(Job& job) {
    HttpResponse response;
    response.errorText = kCancelledText;
    if (job.callback) job.callback(job.request, response);
}

void CurlHttpClient::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mQueue.empty()) return;
            job = std::move(mQueue.front());
            mQueue.pop_front();
        }
        // Once stopping, the rest of the queue is still answered, each as cancelled.
        if (mStopping) {
            cancel(job);
            continue;
        }
        HttpResponse response = perform(job.request);
        if (job.callback) job.callback(job.request, response);
    }
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request) {
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.errorText = "could not start a transfer";
        return response;
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    for (const std::string& line : request.headers) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) {
            response.errorText = "could not add a header";
            return response;
        }
        headers.release();
        headers.reset(grown);
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // Signals are not safe for time-outs on a thread other than the main one.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Small requests and replies go out at once rather than waiting on Nagle's algorithm (libcurl's
    // default too, said here so that no build of it can change it).
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == HttpRequest::Method::POST) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    BodySink sink{&response.body, request.maxReplyBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // A reply announcing a longer body is refused before any of it is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.headers);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkStopping);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &mStopping);

    CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // A partial reply is no reply: report the failure alone.
        response.statusCode = 0;
        response.body.clear();
        response.headers.clear();
        if (sink.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            response.errorText = "reply larger than " + std::to_string(request.maxReplyBytes) + " bytes";
        } else {
            response.errorText = result == CURLE_ABORTED_BY_CALLBACK ? kCancelledText
                                 : errorBuffer[0]                    ? errorBuffer
                                                                     : curl_easy_strerror(result);
        }
        return response;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    response.succeeded = status >= 200 && status < 300;
    return response;
}

}  // namespace engine
