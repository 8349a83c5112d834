#pragma once
// Reads one HTTP/1.1 request from bytes as they arrive: the head, then a body of Content-Length
// bytes or in chunks, within the size caps. The caller feeds what the socket gave; the parser
// keeps only the bytes it has not consumed yet.
#include <string>

#include "service/src/HttpServer.h"

namespace service {
namespace http {

class RequestParser {
  public:
    enum class State {
        NEED_MORE,
        // The head asks "Expect: 100-continue" and its body is acceptable: answer 100 now.
        CONTINUE,
        COMPLETE,
        // Refused: errorStatus() is the reply's status.
        FAILED
    };

    RequestParser(size_t maxHeadBytes, size_t maxBodyBytes);

    // Adds bytes and parses as far as they go. After COMPLETE, take the request and reset()
    // before feeding again (bytes past the request stay buffered for the next one).
    State feed(const char* data, size_t size);
    // Parses what is buffered, without new bytes (the next request of a pipelined stream).
    State resume() { return feed(nullptr, 0); }
    void reset();

    Request& request() { return mRequest; }
    int errorStatus() const { return mErrorStatus; }
    // Some byte of the current request has arrived.
    bool started() const { return mStarted; }
    // The request asks to keep the connection (HTTP/1.1 without "Connection: close", or 1.0
    // with "Connection: keep-alive").
    bool keepAlive() const { return mKeepAlive; }

  private:
    enum class Stage { HEAD, BODY, CHUNK_SIZE, CHUNK_DATA, CHUNK_END, TRAILER, DONE };

    State fail(int status);
    State parseHead(size_t end);
    State parseBody();

    size_t mMaxHead;
    size_t mMaxBody;
    std::string mBuffer;
    size_t mPos = 0;
    Stage mStage = Stage::HEAD;
    size_t mRemaining = 0;
    size_t mTrailerBytes = 0;
    bool mStarted = false;
    bool mKeepAlive = true;
    bool mContinueAsked = false;
    int mErrorStatus = 0;
    Request mRequest;
};

// Percent-decodes `text`; with `plusIsSpace` a '+' is a blank (form values). A malformed escape
// is kept as written.
std::string percentDecode(const std::string& text, bool plusIsSpace);
// Adds the name=value pairs of a query or form text to `params`.
void addFormPairs(const std::string& text, std::multimap<std::string, std::string>& params);

}  // namespace http
}  // namespace service
