/*
 * One loop thread waits on epoll, accepts connections, feeds received bytes to each connection's
 * RequestParser and queues every complete request as a Job. Worker threads take the jobs, pick a
 * route, run its handler and turn the result into bytes, which return to the loop as a Completion
 * announced through an eventfd. The loop then writes the bytes and either reads the next request
 * or closes after a short linger. Jobs and completions cross threads in two queues, each under its
 * own mutex. Routes, fallback and logger are read without a lock, so they must be set before
 * start(), which itself needs a successful listen().
 */
#include "service/src/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <regex>
#include <thread>
#include <unordered_map>

#include "service/src/HttpParser.h"

namespace service {
namespace http {

namespace {
using Clock = std::chrono::steady_clock;

// Connection requests the kernel queues while the loop is busy accepting.
constexpr int kListenBacklog = 512;
// After an error reply the connection is closed once the client stops sending, or after this
// long: closing at once with unread bytes would reset the connection before the client reads
// the reply.
constexpr int kLingerMs = 1000;
// 4 MiB. Caps what linger() discards, so a client that sends fast cannot hold the loop there for
// the whole time limit.
constexpr size_t kLingerBytes = 4u << 20;
// How often the loop looks for connections past their time limits.
constexpr int kScanMs = 50;

// A status not listed still goes out with its number, but with the phrase "Unknown", so a handler
// that uses a new status needs a case here.
const char* reasonOf(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 206: return "Partial Content";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

// A reply that closes the connection, for refusals made before any handler ran.
std::string closingReply(int status) {
    // The body is built first because Content-Length needs its size: for 404 it is "404 Not Found"
    // and a newline, 14 bytes.
    std::string text = std::to_string(status) + " " + reasonOf(status) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\nConnection: close\r\n\r\n" + text;
}

// Turns a Range header into inclusive offsets `first` and `last` within `total` bytes. With total
// 1000, "bytes=0-99" gives 0 and 99, "bytes=900-" gives 900 and 999, and "bytes=-200" gives 800
// and 999. On false the offsets may be half set and must not be used.
bool parseRange(const std::string& header, size_t total, size_t& first, size_t& last) {
    if (header.compare(0, 6, "bytes=") != 0 || header.find(',') != std::string::npos) return false;
    std::string range = header.substr(6);
    size_t dash = range.find('-');
    if (dash == std::string::npos) return false;
    std::string a = range.substr(0, dash), b = range.substr(dash + 1);
    auto number = [](const std::string& s, size_t& out) {
        // Digits alone pass, so signs and blanks are refused. Eighteen digits always fit in 64
        // bits, which keeps std::stoull from throwing.
        if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = static_cast<size_t>(std::stoull(s));
        return true;
    };
    // No first number means the last `suffix` bytes. A suffix longer than the body takes all of
    // it, and an empty body is refused before total - 1 could wrap around.
    if (a.empty()) {
        size_t suffix = 0;
        if (!number(b, suffix) || suffix == 0 || total == 0) return false;
        first = suffix >= total ? 0 : total - suffix;
        last = total - 1;
        return true;
    }
    // This also refuses every start when total is 0, so the subtraction below cannot wrap.
    if (!number(a, first) || first >= total) return false;
    last = total - 1;
    if (!b.empty()) {
        size_t end = 0;
        if (!number(b, end) || end < first) return false;
        // An end past the body is cut to the last byte: with total 1000, "bytes=900-5000" gives
        // 900 and 999.
        if (end < last) last = end;
    }
    return true;
}

// The reply's bytes: status line, headers with the length and the connection's fate, body. A
// handler that offers ranges ("Accept-Ranges: bytes") gets a Range request's single range cut.
std::string serialize(const Request& req, Response& res, bool keepAlive) {
    bool head = req.method == "HEAD";
    bool ranges = false;
    for (const auto& h : res.headers) ranges = ranges || (h.first == "Accept-Ranges" && h.second == "bytes");
    std::string body;
    std::string contentRange;
    if (ranges && res.status == 200 && req.has_header("range")) {
        size_t first = 0, last = 0;
        if (parseRange(req.get_header_value("range"), res.body.size(), first, last)) {
            res.status = 206;
            contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                           std::to_string(res.body.size());
            // Both ends are inclusive, hence the + 1: 0 to 99 is 100 bytes.
            body = res.body.substr(first, last - first + 1);
        } else {
            res.status = 416;
            contentRange = "bytes */" + std::to_string(res.body.size());
        }
    } else {
        body = std::move(res.body);
    }
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reasonOf(res.status) + "\r\n";
    // The handler's headers go out as they stand. Content-Length and Connection are added below,
    // so a handler that set them too would send them twice.
    for (const auto& h : res.headers) out += h.first + ": " + h.second + "\r\n";
    if (!contentRange.empty()) out += "Content-Range: " + contentRange + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // A HEAD reply carries the Content-Length of the body that GET would send, but not the body.
    if (!head) out += body;
    // Gives the body back, cut to the range if there was one, because the logger gets `res` after
    // this call. The status was changed in place for the same reason.
    res.body = std::move(body);
    return out;
}

// The steady clock keeps durations right when the system time is set.
double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}  // namespace

// An absent parameter and one with an empty value both give "", so a caller cannot tell them apart
// here.
std::string Request::get_param_value(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? "" : it->second;
}

namespace {
// Folds ASCII letters alone, whatever the locale; other bytes stay as they are.
std::string lowerCase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
}  // namespace

// Only `name` is folded to lower case, so a match relies on `headers` holding names already in
// lower case.
bool Request::has_header(const std::string& name) const {
    const std::string lower = lowerCase(name);
    for (const auto& h : headers) {
        if (h.first == lower) return true;
    }
    return false;
}

// With a repeated header the first one wins; an absent one gives "".
std::string Request::get_header_value(const std::string& name) const {
    const std::string lower = lowerCase(name);
    for (const auto& h : headers) {
        if (h.first == lower) return h.second;
    }
    return "";
}

// Replaces the value in place, or appends, so headers keep the order in which they were first set.
// The name is compared case-sensitively: "ETag" and "Etag" would be two headers.
void Response::set_header(const std::string& name, const std::string& value) {
    for (auto& h : headers) {
        if (h.first == name) {
            h.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

// Escapes blanks, control bytes, non-ASCII bytes and '%' itself, so the result holds no space or
// line break and can be decoded unambiguously. "a b%" becomes "a%20b%25".
std::string escapeForLog(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would give an index outside `digits`.
    for (unsigned char c : text) {
        if (c < 0x21 || c >= 0x7f || c == '%') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Decodes each sequence to its code point and checks that value, since well-formed bytes alone can
// still spell a forbidden code. Empty text is valid.
bool isValidUtf8(const std::string& text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned long code;
        // The lead byte gives the length and the top bits. 0x80 to 0xbf are continuation bytes,
        // 0xc0 and 0xc1 could start only overlong forms, and anything above 0xf4 would pass
        // U+10FFFF, so all of these fall through to false.
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; checking here keeps the loop below
        // inside the buffer.
        if (i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits. For e2 82 ac the code goes 0x2, 0x82, 0x20ac.
            code = (code << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not characters.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff)) ||
            (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

struct Server::Impl {
    enum class Match { EXACT, PATTERN, PREFIX };
    struct Route {
        std::string method;
        // The exact path, the prefix or the pattern's source text, depending on `match`. `pattern`
        // is used for PATTERN routes alone.
        std::string path;
        Match match;
        std::regex pattern;
        Handler handler;
    };

    // A request on its way to a worker. It carries fd and id rather than a Connection pointer, as
    // connections belong to the loop thread.
    struct Job {
        int fd;
        uint64_t id;
        Request request;
        bool keepAlive;
        // When the request's first bytes were seen, so the logged time includes receiving the
        // request and waiting in the queue.
        Clock::time_point start;
    };

    // A finished reply on its way back to the loop; fd and id are copied from the job so that
    // takeCompletions() can find the connection.
    struct Completion {
        int fd;
        uint64_t id;
        std::string bytes;
        bool close;
    };

    // A connection goes from READING to BUSY while a worker has its request, then to WRITING, and
    // from there back to READING or on to LINGERING. A refusal goes from READING straight to
    // WRITING.
    enum class Phase { READING, BUSY, WRITING, LINGERING };

    struct Connection {
        explicit Connection(const Limits& limits) : parser(limits.maxHeadBytes, limits.maxBodyBytes) {}
        int fd = -1;
        // Unique per connection, unlike fd, which the kernel hands out again after a close.
        uint64_t id = 0;
        std::string address;
        RequestParser parser;
        Phase phase = Phase::READING;
        // The mask now registered with epoll; 0 means the descriptor is not in the epoll set.
        // watch() keeps it in step.
        uint32_t events = 0;
        std::string out;
        size_t outPos = 0;
        bool closeAfterWrite = false;
        // Renewed on accept, on bytes received or sent and when lingering starts; scanTimeouts()
        // measures the read, write, keep-alive and linger limits from it.
        Clock::time_point lastActivity;
        Clock::time_point requestStart;
        size_t lingered = 0;
    };

    explicit Impl(Limits l) : limits(l) {}

    Limits limits;
    std::vector<Route> routes;
    Handler fallback;
    // Called from the workers and, for refusals, from the loop thread, possibly at the same
    // moment, so it must be thread-safe.
    std::function<void(const Request&, const Response&, double)> logger;

    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread loopThread;
    std::vector<std::thread> workers;

    std::mutex jobMutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    // Guarded by jobMutex, like `jobs`.
    bool workersStop = false;

    std::mutex doneMutex;
    std::vector<Completion> done;

    // Owned by the loop thread alone.
    std::unordered_map<int, std::unique_ptr<Connection>> connections;
    // Open connections per client address. An entry goes away when its count reaches 0, so the map
    // does not grow with every address ever seen.
    std::unordered_map<std::string, int> perAddress;
    uint64_t nextId = 1;
    // Mirrors whether listenFd is in the epoll set.
    bool accepting = true;

    // The route of `req`, with the groups of a pattern route put into req.matches.
    const Route* find(Request& req) const {
        // GET routes answer HEAD too; serialize() later leaves out the body.
        const std::string method = req.method == "HEAD" ? "GET" : req.method;
        // Exact routes come first, then patterns in the order they were added, then prefixes, so a
        // broad prefix cannot hide a more specific route.
        for (const Route& r : routes) {
            if (r.method == method && r.match == Match::EXACT && r.path == req.path) return &r;
        }
        for (const Route& r : routes) {
            std::smatch groups;
            // regex_match needs the pattern to cover the whole path, not just a part of it.
            if (r.method != method || r.match != Match::PATTERN || !std::regex_match(req.path, groups, r.pattern))
                continue;
            // matches[0] is the whole path and the groups follow from 1.
            for (const auto& g : groups) req.matches.push_back(g.str());
            return &r;
        }
        const Route* best = nullptr;
        for (const Route& r : routes) {
            // The longest prefix wins: for "/a/b/c", a route "/a/b/" beats "/a/". Between equal
            // prefixes the first one added stays.
            if (r.method == method && r.match == Match::PREFIX && req.path.compare(0, r.path.size(), r.path) == 0 &&
                (!best || r.path.size() > best->path.size())) {
                best = &r;
            }
        }
        return best;
    }

    void dispatch(Request& req, Response& res) const {
        try {
            // Inside the try because regex matching can throw as well as the handler.
            const Route* route = find(req);
            if (route) {
                route->handler(req, res);
            } else if (fallback) {
                fallback(req, res);
            } else {
                res.status = 404;
            }
        } catch (const std::exception&) {
            // Drops headers and body the handler had set before it threw, so no half-made reply
            // goes out under the 500.
            res = Response();
            res.status = 500;
        }
    }

    void workerLoop() {
        for (;;) {
            Job job;
            {
                // The lock covers only taking the job. Handlers run without it, so several can run
                // at once and must guard what they share.
                std::unique_lock<std::mutex> lock(jobMutex);
                jobReady.wait(lock, [this] { return workersStop || !jobs.empty(); });
                // Checked before the queue, so after a stop no further job is begun.
                if (workersStop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Response res;
            dispatch(job.request, res);
            // Must come before the logger, since it may change the status to 206 or 416 and cut
            // the body.
            std::string bytes = serialize(job.request, res, job.keepAlive);
            if (logger) logger(job.request, res, millisSince(job.start));
            {
                std::lock_guard<std::mutex> lock(doneMutex);
                // Queued before the eventfd is written, so the loop finds the completion when it
                // wakes.
                done.push_back(Completion{job.fd, job.id, std::move(bytes), !job.keepAlive});
            }
            uint64_t one = 1;
            if (write(wakeFd, &one, sizeof(one)) < 0) {
                // The loop also finds completions on its next scan.
            }
        }
    }

    // Registers, changes or removes the descriptor to match `events`. For 0 it is removed rather
    // than given an empty mask, because epoll reports EPOLLHUP and EPOLLERR even when they were
    // not asked for.
    void watch(Connection& c, uint32_t events) {
        if (events == c.events) return;
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = c.fd;
        if (events == 0) {
            epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        } else {
            epoll_ctl(epollFd, c.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &ev);
        }
        c.events = events;
    }

    // Destroys the Connection, so a caller must not touch its reference afterwards. `fd` is taken
    // by value because callers pass c.fd, which dies with the erase.
    void closeConnection(int fd) {
        auto it = connections.find(fd);
        if (it == connections.end()) return;
        // Removed from epoll while the descriptor is still open; after close() its number is no
        // longer valid there.
        watch(*it->second, 0);
        auto count = perAddress.find(it->second->address);
        if (count != perAddress.end() && --count->second <= 0) perAddress.erase(count);
        close(fd);
        connections.erase(it);
    }

    // Answers a refusal found while reading (too large, too slow, malformed) and closes.
    void refuse(Connection& c, int status) {
        if (logger) {
            Request req = std::move(c.parser.request());
            // The request may have failed before its method was read; the log then shows "-".
            if (req.method.empty()) req.method = "-";
            req.remote_addr = c.address;
            Response res;
            res.status = status;
            logger(req, res, millisSince(c.requestStart));
        }
        c.out = closingReply(status);
        c.outPos = 0;
        c.closeAfterWrite = true;
        c.phase = Phase::WRITING;
        // May close and destroy `c`, so it stays the last step.
        writeSome(c);
    }

    void acceptAll() {
        for (;;) {
            sockaddr_storage addr{};
            socklen_t length = sizeof(addr);
            int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of file descriptors: the waiting connection would wake the loop at once
                // again and again, so accepting rests until the next scan.
                if (errno == EMFILE || errno == ENFILE) setAccepting(false);
                return;
            }
            // Replies go out at once rather than wait for the client's delayed acknowledgement.
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            char text[INET6_ADDRSTRLEN] = {};
            if (addr.ss_family == AF_INET) {
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof(text));
            } else if (addr.ss_family == AF_INET6) {
                inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof(text));
            }
            std::string address = text;
            int status = 0;
            // operator[] creates an entry with 0 for a new address; a refusal below erases it
            // again if no connection stands behind it.
            if (perAddress[address] >= limits.maxConnectionsPerAddress) {
                status = 429;
            } else if (static_cast<int>(connections.size()) >= limits.maxConnections) {
                status = 503;
            }
            if (status != 0) {
                if (perAddress[address] == 0) perAddress.erase(address);
                std::string reply = closingReply(status);
                // A single attempt without lingering: the refused connection is never entered in
                // `connections`, so the loop keeps no state for it.
                if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
                    // Refused either way.
                }
                close(fd);
                continue;
            }
            ++perAddress[address];
            auto c = std::make_unique<Connection>(limits);
            c->fd = fd;
            c->id = nextId++;
            c->address = address;
            c->lastActivity = Clock::now();
            Connection& ref = *c;
            connections[fd] = std::move(c);
            watch(ref, EPOLLIN | EPOLLRDHUP);
        }
    }

    // Acts on what the parser made of the bytes so far.
    void advance(Connection& c, RequestParser::State state) {
        while (state == RequestParser::State::CONTINUE) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (send(c.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL) != sizeof(kContinue) - 1) {
                return closeConnection(c.fd);
            }
            // Body bytes may have arrived along with the head; they are parsed now, as no new read
            // event need come for them.
            state = c.parser.resume();
        }
        if (state == RequestParser::State::FAILED) return refuse(c, c.parser.errorStatus());
        if (state != RequestParser::State::COMPLETE) return;
        // Moves the request out of the parser, which must be reset before it is fed again;
        // writeSome() does that once the reply is out.
        Job job{c.fd, c.id, std::move(c.parser.request()), c.parser.keepAlive(), c.requestStart};
        job.request.remote_addr = c.address;
        c.phase = Phase::BUSY;
        // Not watched while a worker has it: a pipelined next request waits in the parser.
        watch(c, 0);
        {
            std::lock_guard<std::mutex> lock(jobMutex);
            jobs.push_back(std::move(job));
        }
        jobReady.notify_one();
    }

    void readSome(Connection& c) {
        char buffer[65536];
        // At most 16 reads of 64 KiB, 1 MiB, per call, so one fast sender cannot starve the
        // others. epoll is level-triggered here and reports the rest again. The loop also ends
        // when a complete request moves the phase to BUSY.
        for (int reads = 0; reads < 16 && c.phase == Phase::READING; ++reads) {
            ssize_t n = recv(c.fd, buffer, sizeof(buffer), 0);
            if (n == 0) return closeConnection(c.fd);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                return closeConnection(c.fd);
            }
            bool wasStarted = c.parser.started();
            Clock::time_point now = Clock::now();
            c.lastActivity = now;
            RequestParser::State state = c.parser.feed(buffer, static_cast<size_t>(n));
            // Set before advance(), which copies requestStart into the job or uses it to log a
            // refusal.
            if (!wasStarted && c.parser.started()) c.requestStart = now;
            // Kept aside because advance() may destroy `c`.
            const int fd = c.fd;
            advance(c, state);
            // A refusal may have closed the connection.
            if (connections.count(fd) == 0) return;
        }
    }

    // Reads and discards what the client still sends, until it closes, fails or passes
    // kLingerBytes. lastActivity is not renewed, so kLingerMs runs from the end of the reply
    // however much arrives.
    void linger(Connection& c) {
        char buffer[65536];
        for (;;) {
            ssize_t n = recv(c.fd, buffer, sizeof(buffer), 0);
            if (n > 0) {
                c.lingered += static_cast<size_t>(n);
                if (c.lingered > kLingerBytes) return closeConnection(c.fd);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
            return closeConnection(c.fd);
        }
    }

    // Sends as much as the socket takes. When it is full, outPos keeps the place and the loop
    // calls again on EPOLLOUT. It may close the connection or start the next request, so callers
    // must not use `c` afterwards.
    void writeSome(Connection& c) {
        while (c.outPos < c.out.size()) {
            ssize_t n = send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    watch(c, EPOLLOUT);
                    return;
                }
                return closeConnection(c.fd);
            }
            c.outPos += static_cast<size_t>(n);
            c.lastActivity = Clock::now();
        }
        c.out.clear();
        c.outPos = 0;
        if (c.closeAfterWrite) {
            // Closes only the sending side: the client sees the end of the reply while linger()
            // goes on reading.
            shutdown(c.fd, SHUT_WR);
            c.phase = Phase::LINGERING;
            c.lastActivity = Clock::now();
            watch(c, EPOLLIN | EPOLLRDHUP);
            return;
        }
        c.phase = Phase::READING;
        c.parser.reset();
        // Watched before advance() below: a buffered request that is already complete makes
        // advance() stop watching, and the reverse order would undo that.
        watch(c, EPOLLIN | EPOLLRDHUP);
        if (c.parser.started()) {
            c.requestStart = Clock::now();
            advance(c, c.parser.resume());
        }
    }

    void takeCompletions() {
        uint64_t count = 0;
        // Resets the eventfd counter before the list is taken. In the other order, a completion
        // added in between would lose its wake-up.
        if (read(wakeFd, &count, sizeof(count)) < 0) {
            // Nothing was signalled; the list is looked at anyway.
        }
        std::vector<Completion> ready;
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            // Swapping keeps the lock short, so workers are not held up while replies are written.
            ready.swap(done);
        }
        for (Completion& d : ready) {
            auto it = connections.find(d.fd);
            // The id check drops a reply whose connection is gone, even if a new one now has the
            // same descriptor.
            if (it == connections.end() || it->second->id != d.id) continue;
            Connection& c = *it->second;
            c.out = std::move(d.bytes);
            c.outPos = 0;
            c.closeAfterWrite = d.close;
            c.phase = Phase::WRITING;
            writeSome(c);
        }
    }

    void setAccepting(bool on) {
        if (on == accepting) return;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listenFd;
        epoll_ctl(epollFd, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd, &ev);
        accepting = on;
    }

    void scanTimeouts() {
        // Ends a rest that acceptAll() began for want of descriptors; if they are still short, the
        // next accept starts another.
        setAccepting(true);
        Clock::time_point now = Clock::now();
        auto over = [&now](Clock::time_point since, int ms) { return now - since > std::chrono::milliseconds(ms); };
        // Collected first and closed after the loop, because closing erases from the map being
        // walked. Pointers in `late` stay valid, since each Connection is on the heap and no
        // connection is in both lists.
        std::vector<int> idle;
        std::vector<Connection*> late;
        for (auto& entry : connections) {
            Connection& c = *entry.second;
            switch (c.phase) {
                case Phase::READING:
                    if (c.parser.started()) {
                        // Two limits: one on silence between reads, one on the whole request, so a
                        // client that sends a byte now and then still runs out of time.
                        if (over(c.lastActivity, limits.readTimeoutMs) ||
                            over(c.requestStart, limits.requestDeadlineMs)) {
                            late.push_back(&c);
                        }
                    } else if (over(c.lastActivity, limits.keepAliveMs)) {
                        // No byte of a request has arrived, so there is nothing to answer and the
                        // connection closes without a reply.
                        idle.push_back(c.fd);
                    }
                    break;
                case Phase::WRITING:
                    if (over(c.lastActivity, limits.writeTimeoutMs)) idle.push_back(c.fd);
                    break;
                case Phase::LINGERING:
                    if (over(c.lastActivity, kLingerMs)) idle.push_back(c.fd);
                    break;
                // The handler's running time has no limit here.
                case Phase::BUSY:
                    break;
            }
        }
        for (int fd : idle) closeConnection(fd);
        for (Connection* c : late) refuse(*c, 408);
    }

    void loop() {
        epoll_event events[256];
        Clock::time_point lastScan = Clock::now();
        while (!stopping) {
            // Waits at most kScanMs, so the loop sees `stopping` and the time limits even with no
            // events. On an error n is -1 and the inner loop is skipped.
            int n = epoll_wait(epollFd, events, 256, kScanMs);
            for (int i = 0; i < n; ++i) {
                int fd = events[i].data.fd;
                if (fd == listenFd) {
                    acceptAll();
                    continue;
                }
                if (fd == wakeFd) {
                    takeCompletions();
                    continue;
                }
                // Looked up by descriptor for each event, as an earlier event of the same batch
                // may have closed the connection.
                auto it = connections.find(fd);
                if (it == connections.end()) continue;
                Connection& c = *it->second;
                uint32_t e = events[i].events;
                if (c.phase == Phase::WRITING && (e & EPOLLOUT)) {
                    writeSome(c);
                } else if (c.phase == Phase::READING && (e & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
                    // Hang-ups and errors go through the read as well: recv() first delivers data
                    // still queued, then reports the end or the error.
                    readSome(c);
                } else if (c.phase == Phase::LINGERING) {
                    linger(c);
                } else if (e & (EPOLLHUP | EPOLLERR)) {
                    closeConnection(fd);
                }
            }
            // Measured by the clock rather than by idle waits, so time limits are also enforced
            // under constant traffic.
            if (Clock::now() - lastScan >= std::chrono::milliseconds(kScanMs)) {
                scanTimeouts();
                lastScan = Clock::now();
            }
        }
    }
};

Server::Server(Limits limits) : mImpl(std::make_unique<Impl>(limits)) {}

// The threads must be gone before the descriptors they use are closed.
Server::~Server() {
    stop();
    if (mImpl->listenFd >= 0) close(mImpl->listenFd);
    if (mImpl->epollFd >= 0) close(mImpl->epollFd);
    if (mImpl->wakeFd >= 0) close(mImpl->wakeFd);
}

void Server::route(const std::string& method, const std::string& path, Handler handler) {
    mImpl->routes.push_back(Impl::Route{method, path, Impl::Match::EXACT, std::regex(), std::move(handler)});
}

// The regex is compiled here, so a malformed pattern throws at registration and not during a
// request.
void Server::routePattern(const std::string& method, const std::string& pattern, Handler handler) {
    mImpl->routes.push_back(
        Impl::Route{method, pattern, Impl::Match::PATTERN, std::regex(pattern), std::move(handler)});
}

void Server::routePrefix(const std::string& method, const std::string& prefix, Handler handler) {
    mImpl->routes.push_back(Impl::Route{method, prefix, Impl::Match::PREFIX, std::regex(), std::move(handler)});
}

// Runs when no route matches the method and path; without a fallback the reply is 404.
void Server::setFallback(Handler handler) {
    mImpl->fallback = std::move(handler);
}

void Server::setLogger(std::function<void(const Request&, const Response&, double)> logger) {
    mImpl->logger = std::move(logger);
}

// Binds and listens without starting any thread: clients can already connect, but wait in the
// kernel's queue until start(). On false, `error` holds a text for the user.
bool Server::listen(const std::string& host, int port, std::string& error) {
    sockaddr_storage addr{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof(*v4);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof(*v6);
    } else {
        error = "the address " + host + " is not a numeric IPv4 or IPv6 address";
        return false;
    }
    int fd = socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    // SO_REUSEADDR lets a restart bind while old connections linger in TIME_WAIT; it never lets
    // two listening sockets share the port (SO_REUSEPORT would, and is not set).
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // The leading :: picks the system call over this method of the same name.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || ::listen(fd, kListenBacklog) != 0) {
        // Saved at once, as close() may change errno.
        int code = errno;
        close(fd);
        std::string where = host + ":" + std::to_string(port);
        error = code == EADDRINUSE ? "the port " + where + " is already in use (is another service running?)"
                                   : "cannot listen on " + where + ": " + std::strerror(code);
        return false;
    }
    // Asks the kernel for the bound address, so that mPort is the real port even when `port` was 0
    // and the system chose one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    mPort = ntohs(addr.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    mImpl->listenFd = fd;
    return true;
}

void Server::start() {
    Impl& s = *mImpl;
    // Room for the connections within the process's descriptor limit, beside its other files.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // With a limit of 1024 the room is 960, so a maxConnections of 2000 becomes 960. If the
        // room is short and 16 or less, 16 is used.
        long room = static_cast<long>(files.rlim_cur) - 64;
        if (room < s.limits.maxConnections) s.limits.maxConnections = room > 16 ? static_cast<int>(room) : 16;
    }
    // Must agree with the registration of listenFd below, or setAccepting() would skip a change it
    // has to make.
    s.accepting = true;
    s.epollFd = epoll_create1(EPOLL_CLOEXEC);
    s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int fd : {s.listenFd, s.wakeFd}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(s.epollFd, EPOLL_CTL_ADD, fd, &ev);
    }
    s.stopping = false;
    s.workersStop = false;
    for (int i = 0; i < s.limits.workers; ++i) s.workers.emplace_back([&s] { s.workerLoop(); });
    s.loopThread = std::thread([&s] { s.loop(); });
}

// Does nothing when the loop is not running, so it can be called twice. It waits for running
// handlers to finish but drops queued requests and unsent replies. It must not be called from a
// handler, as a worker cannot join itself.
void Server::stop() {
    Impl& s = *mImpl;
    if (!s.loopThread.joinable()) return;
    s.stopping = true;
    // The loop ends first; after that no new jobs are queued and this thread alone touches the
    // connections.
    s.loopThread.join();
    {
        std::lock_guard<std::mutex> lock(s.jobMutex);
        // Set under the mutex: otherwise a worker that had just checked the condition could miss
        // the notify and sleep forever.
        s.workersStop = true;
        s.jobs.clear();
    }
    s.jobReady.notify_all();
    for (std::thread& t : s.workers) t.join();
    s.workers.clear();
    // close() also takes each descriptor out of the epoll set, so watch() is not needed here.
    for (auto& entry : s.connections) close(entry.first);
    s.connections.clear();
    s.perAddress.clear();
    s.done.clear();
}

}  // namespace http
}  // namespace service
