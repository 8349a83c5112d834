#pragma once
// The service's HTTP/1.1 server. One thread watches every connection (epoll) and reads requests
// as their bytes arrive; only a complete request goes to a worker, so slow senders and idle
// kept-alive connections hold no worker. Every body is read by the server's own capped reader
// (Content-Length or chunked), and each connection has its read, write and whole-request limits.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace service {
namespace http {

struct Request {
    std::string method;
    // The path, percent-decoded, without the query.
    std::string path;
    std::string query;
    // Header names in lower case, values trimmed.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The query's pairs, then those of an application/x-www-form-urlencoded body.
    std::multimap<std::string, std::string> params;
    std::string remote_addr;
    // For a pattern route: the whole path, then each group of the pattern ("" when not taken).
    std::vector<std::string> matches;

    bool has_param(const std::string& name) const { return params.count(name) > 0; }
    // The first value of `name`; "" when missing.
    std::string get_param_value(const std::string& name) const;
    // Header names are matched without regard to case.
    bool has_header(const std::string& name) const;
    std::string get_header_value(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    void set_content(std::string content, const std::string& contentType) {
        body = std::move(content);
        set_header("Content-Type", contentType);
    }
    void set_header(const std::string& name, const std::string& value);
};

using Handler = std::function<void(const Request&, Response&)>;

struct Limits {
    // A request body past this many bytes is refused with 413, as soon as it is known.
    size_t maxBodyBytes = 2u << 20;
    // The request line and the headers together.
    size_t maxHeadBytes = 16u << 10;
    // Threads that run the handlers.
    int workers = 16;
    // A request that is begun must go on arriving: no byte for this long ends the connection.
    int readTimeoutMs = 10000;
    // A whole request (head and body) must arrive within this time of its first byte.
    int requestDeadlineMs = 30000;
    // A reply that cannot be written on for this long ends the connection.
    int writeTimeoutMs = 10000;
    // A kept-alive connection between requests is closed after this long.
    int keepAliveMs = 30000;
    // Connections at once from one address, and in all; more are refused with 429 / 503.
    int maxConnectionsPerAddress = 256;
    int maxConnections = 4096;
};

class Server {
  public:
    explicit Server(Limits limits = Limits());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Routes, before listen(): an exact path; else the first regular expression (ECMAScript)
    // that matches the whole path, its groups in Request::matches; else every path under
    // `prefix` (the longest prefix wins). GET routes answer HEAD too. Anything else goes to the
    // fallback (404 without one).
    void route(const std::string& method, const std::string& path, Handler handler);
    void routePattern(const std::string& method, const std::string& pattern, Handler handler);
    void routePrefix(const std::string& method, const std::string& prefix, Handler handler);
    void setFallback(Handler handler);
    // Called on a worker after each reply, with the time from the request's first byte.
    void setLogger(std::function<void(const Request&, const Response&, double ms)> logger);

    // Binds and listens (port 0 picks a free one). A port already taken is an error: the socket
    // never shares its port with another process.
    bool listen(const std::string& host, int port, std::string& error);
    int port() const { return mPort; }
    // Serves on threads of its own until stop().
    void start();
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> mImpl;
    int mPort = 0;
};

// The text with every byte outside printable ASCII, and '%', written as %XX: safe on one log line.
std::string escapeForLog(const std::string& text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& text);

}  // namespace http
}  // namespace service
