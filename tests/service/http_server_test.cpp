// The service's HTTP server over real sockets on 127.0.0.1: capped bodies, framing errors, the
// port it will not share, time limits, connection limits and slow clients.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/src/HttpParser.h"
#include "service/src/HttpServer.h"

namespace {
using service::http::Limits;
using service::http::RequestParser;
using State = RequestParser::State;

// A raw client connection, for what a well-behaved client library would never send.
class RawConnection {
  public:
    // Connects at once and blocks until that succeeds or fails. The outcome is kept for
    // connected(), since a constructor has no result to return.
    explicit RawConnection(int port) {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = connect(mFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    // The object owns its descriptor. A copy would close the same number twice, so tests that need
    // several connections in a vector hold them by unique_ptr.
    ~RawConnection() { close(mFd); }
    bool connected() const { return mConnected; }
    // False once the server has closed or reset the connection.
    bool send(const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it
        // SIGPIPE would end the whole test program. The kernel may still accept one write after
        // the server has closed, so the failure can show up a call late.
        return ::send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything the server sends until it closes, or until `ms` pass without a byte.
    std::string receive(int ms = 3000) {
        std::string all;
        char buffer[4096];
        for (;;) {
            pollfd p{mFd, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) return all;
            ssize_t n = recv(mFd, buffer, sizeof(buffer), 0);
            // Zero is an orderly close and a negative value an error such as a reset. Both end the
            // reply, and what came before is still returned.
            if (n <= 0) return all;
            all.append(buffer, static_cast<size_t>(n));
        }
    }
    // The status code of the first reply that arrives within `ms`; 0 when none.
    int status(int ms = 3000) {
        std::string reply = receiveOne(ms);
        // The prefix is nine characters long, so the number starts at index 9: "HTTP/1.1 413 ..."
        // gives 413. An empty or cut-off reply fails the comparison and gives 0.
        return reply.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(reply.c_str() + 9) : 0;
    }
    // Bytes up to the end of the first reply's head.
    std::string receiveOne(int ms) {
        std::string all;
        char c;
        while (all.find("\r\n\r\n") == std::string::npos) {
            pollfd p{mFd, POLLIN, 0};
            // Reads a single byte at a time so that nothing past the blank line is taken from the
            // socket. That lets a second status() call find the final reply right behind a 100
            // reply, which has no body.
            if (poll(&p, 1, ms) <= 0 || recv(mFd, &c, 1, 0) != 1) break;
            all += c;
        }
        return all;
    }
    int fd() const { return mFd; }

  private:
    int mFd = -1;
    bool mConnected = false;
};

class HttpServerTest : public ::testing::Test {
  protected:
    void startWith(Limits limits) {
        mServer = std::make_unique<service::http::Server>(limits);
        // Echoes the size of the body and of the "text" parameter.
        mServer->route("POST", "/echo", [](const service::http::Request& req, service::http::Response& res) {
            res.set_content(std::to_string(req.body.size()) + " " + std::to_string(req.get_param_value("text").size()),
                            "text/plain");
        });
        mServer->route("GET", "/big", [](const service::http::Request&, service::http::Response& res) {
            // 32 MiB, far more than the socket buffers are expected to take, so the reply stalls
            // when the client does not read.
            res.set_content(std::string(32u << 20, 'b'), "application/octet-stream");
        });
        mServer->route("GET", "/hello", [](const service::http::Request&, service::http::Response& res) {
            res.set_content("hello", "text/plain");
        });
        std::string error;
        // Port 0 lets the system choose a free port, so tests running at the same time do not
        // collide. Clients must ask port() for the number, which is known only after this call.
        ASSERT_TRUE(mServer->listen("127.0.0.1", 0, error)) << error;
        mServer->start();
    }
    void TearDown() override {
        // Runs after the test body has returned, so connections local to the test are already
        // closed. The pointer is null when a test never started a server.
        if (mServer) mServer->stop();
    }
    int port() const { return mServer->port(); }

    std::unique_ptr<service::http::Server> mServer;
};

// The head must end with a line break but without the blank line, which is added here after the
// framing header. Sizes must not be zero, because a chunk of size zero ends the body.
std::string chunked(const std::string& head, const std::vector<size_t>& chunks) {
    std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
    for (size_t size : chunks) {
        char line[32];
        // Chunk sizes are hexadecimal: 1048576 bytes are announced as 100000.
        std::snprintf(line, sizeof(line), "%zx\r\n", size);
        out += line + std::string(size, 'x') + "\r\n";
    }
    return out + "0\r\n\r\n";
}

TEST_F(HttpServerTest, BodiesUpToTheCapAreReadWholeAndLargerOnesAreRefused) {
    // The service's own cap, 2 MiB.
    Limits limits;
    startWith(limits);
    const std::string head = "POST /echo HTTP/1.1\r\nHost: x\r\n";
    const size_t cap = limits.maxBodyBytes;
    // The sizes sit right on the edge: a half and two quarters of the cap add up to it exactly,
    // and two halves plus 1 go one byte past it. The request with a length past the cap sends no
    // body at all, so the 413 has to come from the header alone.
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"length at the cap", head + "Content-Length: " + std::to_string(cap) + "\r\n\r\n" + std::string(cap, 'a'), 200},
        {"length past the cap", head + "Content-Length: " + std::to_string(cap + 1) + "\r\n\r\n", 413},
        {"chunks up to the cap", chunked(head, {cap / 2, cap / 4, cap / 4}), 200},
        {"chunks past the cap", chunked(head, {cap / 2, cap / 2, 1}), 413},
        {"one chunk past the cap", chunked(head, {cap + 1}), 413},
        {"both framings", head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400},
        {"two lengths", head + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"bad chunk size", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", 400},
        {"chunk without its line end", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n0\r\n\r\n", 400},
        {"other transfer coding", head + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"head past its cap", "GET /hello HTTP/1.1\r\nX: " + std::string(20000, 'h') + "\r\n\r\n", 431},
        {"no version", "GET /hello\r\n\r\n", 400},
        {"lower-case method", "get /hello HTTP/1.1\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        // A new connection for each case, so bytes left over from a refused request cannot be
        // taken for the start of the next one.
        RawConnection conn(port());
        ASSERT_TRUE(conn.connected());
        // The result is ignored on purpose: the server may refuse and close before it has taken
        // the whole request, and only its reply counts.
        conn.send(c.request);
        EXPECT_EQ(conn.status(), c.status) << c.what;
    }
    // A form body past the library's old 8 KiB form limit reaches the handler whole.
    httplib::Client client("127.0.0.1", port());
    auto res = client.Post("/echo", httplib::Params{{"text", std::string(40000, 'z')}});
    ASSERT_TRUE(res);
    // The body is "text=" plus the value, 5 + 40000 bytes, and the second number is the decoded
    // parameter.
    EXPECT_EQ(res->body, "40005 40000");
}

TEST_F(HttpServerTest, AnEndlessChunkedBodyIsCutOffAtTheCap) {
    startWith(Limits());
    RawConnection conn(port());
    ASSERT_TRUE(conn.send("POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // Offers 100 MB in chunks of 16 KiB; the server stops reading once the cap is passed.
    const std::string chunk = "4000\r\n" + std::string(16384, 'x') + "\r\n";
    size_t sent = 0;
    while (sent < (100u << 20)) {
        pollfd p{conn.fd(), POLLOUT | POLLIN, 0};
        // Ends the loop when the server takes nothing for two seconds, or when there is more to
        // see than room to write: a reply to read, an error or a hang-up.
        if (poll(&p, 1, 2000) <= 0 || (p.revents & ~POLLOUT) != 0) break;
        if (!conn.send(chunk)) break;
        sent += chunk.size();
    }
    std::printf("an endless chunked body was refused after %zu bytes were sent\n", sent);
    // The bound is far above the 2 MiB cap because bytes resting in the socket buffers of both
    // sides count as sent although the server has not read them.
    EXPECT_LT(sent, 64u << 20) << "the server went on reading";
    EXPECT_EQ(conn.status(), 413);
}

TEST_F(HttpServerTest, RequestsInOneStreamAreAnsweredInOrderAndTheConnectionIsKept) {
    startWith(Limits());
    RawConnection conn(port());
    // All three requests leave in one write, so the server has to find where each ends and keep
    // the rest for the next.
    conn.send("GET /hello HTTP/1.1\r\n\r\nPOST /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
              "GET /missing HTTP/1.1\r\nExpect: 100-continue\r\n\r\n");
    // The connection stays open, so this returns only after half a second of silence.
    std::string replies = conn.receive(500);
    size_t hello = replies.find("HTTP/1.1 200 OK");
    // The echo of three body bytes and no "text" parameter, matched together with the blank line
    // before it so that a header cannot match.
    size_t echo = replies.find("\r\n\r\n3 0");
    size_t missing = replies.find("HTTP/1.1 404");
    EXPECT_NE(hello, std::string::npos) << replies;
    EXPECT_LT(hello, echo) << replies;
    EXPECT_LT(echo, missing) << replies;
    // Proves that the connection outlived the 404. As this request asks for a close, the next
    // receive() ends when the server hangs up and does not wait for its timeout.
    EXPECT_TRUE(conn.send("GET /hello HTTP/1.1\r\nConnection: close\r\n\r\n"));
    EXPECT_NE(conn.receive().find("Connection: close\r\n\r\nhello"), std::string::npos);
}

TEST_F(HttpServerTest, ABodyAskedWithExpectContinueIsAskedFor) {
    startWith(Limits());
    RawConnection conn(port());
    conn.send("POST /echo HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    // The body must not be sent before this check, or the server would have no reason to ask for
    // it.
    EXPECT_EQ(conn.status(), 100);
    conn.send("hello");
    EXPECT_EQ(conn.status(), 200);
}

TEST_F(HttpServerTest, APortInUseIsAnErrorAtStart) {
    startWith(Limits());
    service::http::Server second;
    std::string error;
    // Uses the number the first server was given, which still listens there while the second one
    // tries.
    EXPECT_FALSE(second.listen("127.0.0.1", port(), error));
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;
}

TEST_F(HttpServerTest, RequestsThatStallOrDragPastTheDeadlineAreClosed) {
    Limits limits;
    // The order of the limits matters: a pause of 100 ms stays under the read timeout of 200,
    // while the whole request may take only 600.
    limits.readTimeoutMs = 200;
    limits.requestDeadlineMs = 600;
    limits.keepAliveMs = 400;
    startWith(limits);
    RawConnection stalled(port()), dragging(port()), idle(port());
    stalled.send("POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    const std::string request = "POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789";
    // One byte every 100 ms: never idle for the read timeout, but past the whole-request deadline.
    size_t sent = 0;
    // The request has 53 bytes and would need more than five seconds at this pace, so the deadline
    // falls after about six of them. The loop stops at the first write that fails.
    for (; sent < request.size() && dragging.send(request.substr(sent, 1)); ++sent) usleep(100000);
    EXPECT_LT(sent, request.size());
    EXPECT_NE(stalled.receive(100).find("408"), std::string::npos);
    EXPECT_NE(dragging.receive(100).find("408"), std::string::npos);
    // A kept-alive connection between requests is let go without a reply.
    EXPECT_EQ(idle.receive(2000), "");
    // A write alone proves nothing, as the kernel can accept it after the server has closed. Only
    // an answered request would show that the connection was still alive.
    EXPECT_FALSE(idle.send("GET /hello HTTP/1.1\r\n\r\n") && idle.status(500) == 200);
}

TEST_F(HttpServerTest, AReplyNobodyReadsEndsItsConnectionAndHoldsNoWorker) {
    Limits limits;
    limits.writeTimeoutMs = 300;
    // With a single worker, the request to /hello can be answered only if the unread reply does
    // not occupy it.
    limits.workers = 1;
    limits.maxConnectionsPerAddress = 2;
    startWith(limits);
    // Asks for 32 MiB and never reads them.
    RawConnection stuck(port());
    stuck.send("GET /big HTTP/1.1\r\n\r\n");
    usleep(100000);
    // The only worker is free again while the reply waits for its reader.
    RawConnection other(port());
    other.send("GET /hello HTTP/1.1\r\n\r\n");
    EXPECT_EQ(other.status(), 200);
    // The stuck connection and the answered one, which is kept alive, fill both places for this
    // address.
    RawConnection third(port());
    third.send("GET /hello HTTP/1.1\r\n\r\n");
    EXPECT_EQ(third.status(), 429) << "both connections are held";
    // Past the write timeout the stuck connection is let go, and its place is free.
    usleep(800000);
    // Takes the place freed by the write timeout, 300 ms against the 800 waited; the second
    // connection still holds the other.
    RawConnection after(port());
    after.send("GET /hello HTTP/1.1\r\n\r\n");
    EXPECT_EQ(after.status(), 200);
}

TEST_F(HttpServerTest, ConnectionsFromOneAddressAreLimited) {
    Limits limits;
    limits.maxConnectionsPerAddress = 4;
    startWith(limits);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(port()));
        held.back()->send("GET /hello HTTP/1.1\r\n\r\n");
        // Waiting for each reply makes sure that the server has counted this connection before the
        // next one is opened.
        EXPECT_EQ(held.back()->status(), 200);
    }
    RawConnection fifth(port());
    fifth.send("GET /hello HTTP/1.1\r\n\r\n");
    EXPECT_EQ(fifth.status(), 429);
    // Destroys the last connection, which closes its socket and should free one place.
    held.pop_back();
    // The loop notices the closed connection on its next turn.
    usleep(200000);
    RawConnection again(port());
    again.send("GET /hello HTTP/1.1\r\n\r\n");
    EXPECT_EQ(again.status(), 200);
}

TEST_F(HttpServerTest, NormalRequestsAreAnsweredWhileSlowConnectionsHoldOn) {
    startWith(Limits());
    // 64 connections that send a request one byte every 100 ms, and keep on for two seconds.
    std::atomic<bool> attacking{true};
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) slow.push_back(std::make_unique<RawConnection>(port()));
    // The thread uses the flag and the connections by reference, so it must be joined before they
    // go out of scope. No ASSERT may stand between here and the join: it would leave the function
    // with the thread still running and end the program.
    std::thread attacker([&] {
        // 144 bytes at one every 100 ms take over 14 seconds, so none of these requests can
        // complete during the two seconds measured.
        const std::string request = "POST /echo HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + std::string(100, 's');
        for (size_t i = 0; attacking && i < request.size(); ++i) {
            for (auto& c : slow) c->send(request.substr(i, 1));
            usleep(100000);
        }
    });
    // Gives the slow connections time to send their first bytes before the counting starts.
    usleep(300000);
    int answered = 0;
    httplib::Client client("127.0.0.1", port());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        auto res = client.Get("/hello");
        if (res && res->status == 200) ++answered;
    }
    // Every slow connection is still open and waiting for its request to finish.
    int stillOpen = 0;
    // The extra byte may land anywhere in a half-sent request, which does not matter: only the
    // success of the write is judged.
    for (auto& c : slow) stillOpen += c->send("s") ? 1 : 0;
    attacking = false;
    attacker.join();
    std::printf("while 64 slow connections held on: %d requests answered in 2 s\n", answered);
    EXPECT_EQ(stillOpen, 64);
    EXPECT_GT(answered, 100);
}

TEST(HttpParser, ReadsRequestsInAnyPiecesAndKeepsTheRestForTheNext) {
    const std::string stream =
        "\r\nPOST /a%20b?x=1&y=%41+B HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n4;ext=1\r\nz=9&\r\n3\r\nw=8\r\n0\r\nTrailer: t\r\n\r\n"
        "GET / HTTP/1.0\r\n\r\n";
    // Single bytes split every token and line break, pieces of 7 cut at changing places, and the
    // full length delivers both requests in one call.
    for (size_t piece : {size_t(1), size_t(7), stream.size()}) {
        RequestParser parser(1024, 1024);
        State state = State::NEED_MORE;
        size_t fed = 0;
        while (state == State::NEED_MORE && fed < stream.size()) {
            size_t n = std::min(piece, stream.size() - fed);
            // The last piece may reach into the second request. The parser has to keep that
            // surplus itself, since fed already counts it and it is not offered again.
            state = parser.feed(stream.data() + fed, n);
            fed += n;
        }
        ASSERT_EQ(state, State::COMPLETE) << piece;
        const service::http::Request& r = parser.request();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/a b");
        // The chunks of 4 and 3 bytes are joined, while the chunk extension and the trailer leave
        // no trace in the body. The parameter w is split across no query at all: it comes from
        // this form body, and y from the query.
        EXPECT_EQ(r.body, "z=9&w=8");
        EXPECT_EQ(r.get_param_value("y"), "A B");
        EXPECT_EQ(r.get_param_value("w"), "8");
        EXPECT_TRUE(parser.keepAlive());
        // Clears the finished request but must keep the surplus bytes, where the second request
        // may already lie.
        parser.reset();
        while (fed < stream.size()) {
            state = parser.feed(stream.data() + fed, 1);
            ++fed;
        }
        // When the whole stream went in at once, the loop above does not run and resume() has to
        // parse the second request from the kept bytes alone.
        EXPECT_EQ(parser.resume(), State::COMPLETE) << piece;
        EXPECT_EQ(parser.request().method, "GET");
        // HTTP/1.0 closes by default, unlike the HTTP/1.1 request before it.
        EXPECT_FALSE(parser.keepAlive());
    }
}

TEST(HttpText, LogLinesAndUtf8) {
    // The line break is encoded so that a path cannot start a new log line. The percent sign is
    // encoded too, so a literal %0a becomes %250a and stays distinct from a real line break.
    EXPECT_EQ(service::http::escapeForLog("/a\nb c%0a"), "/a%0Ab%20c%250a");
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"plain", true},           {"\xe3\x81\x82\xe3\x81\x84", true}, {"\xf0\x9f\x8e\xb5", true},
        {"\xff", false},           {"\xc0\xaf", false},                {"\xe0\x80\xaf", false},
        {"\xed\xa0\x80", false},   {"\xf4\x90\x80\x80", false},        {"\xe3\x81", false},
        {"a\x80", false},
    };
    // Text that breaks off inside a character is refused as well: the row with two bytes repeats
    // the start of a valid three-byte character above.
    for (const Case& c : cases) EXPECT_EQ(service::http::isValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
