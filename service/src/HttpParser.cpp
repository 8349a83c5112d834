/*
 * Builds HTTP/1.x requests from connection bytes that arrive in pieces of any size. feed appends
 * them to one buffer, parseHead runs once the blank line after the headers is there, and parseBody
 * steps through the stages of a counted or chunked body. mPos marks what has been consumed and
 * mStage where to resume, so NEED_MORE simply means feeding the next bytes. After COMPLETE the
 * caller must reset before the next request, and a failure lasts until reset.
 */
#include "service/src/HttpParser.h"

#include <cstring>

namespace service {
namespace http {

namespace {
// A chunk-size line longer than this is not a chunk size (hex digits and a short extension).
constexpr size_t kMaxChunkLine = 256;

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

bool isTokenChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The comma-separated tokens of a header value, in lower case.
bool hasToken(const std::string& value, const char* token) {
    // `token` must be given in lower case. The <= also examines an empty last item, after which
    // start passes the end and the loop stops.
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        if (lower(trim(value.substr(start, comma - start))) == token) return true;
        start = comma + 1;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// A '%' without two hex digits after it is copied as it stands, so "100%" is unchanged. Decoded
// output is not decoded again: "%2541" gives "%41".
std::string percentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits before decoding, so an encoded '&' or '=' stays inside its name or value. "a=1&&b" adds a
// with "1" and b with an empty value; repeated names are kept side by side.
void addFormPairs(const std::string& text, std::multimap<std::string, std::string>& params) {
    size_t start = 0;
    while (start < text.size()) {
        size_t amp = text.find('&', start);
        if (amp == std::string::npos) amp = text.size();
        std::string pair = text.substr(start, amp - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string name = pair.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
            params.emplace(percentDecode(name, true), percentDecode(value, true));
        }
        start = amp + 1;
    }
}

RequestParser::RequestParser(size_t maxHeadBytes, size_t maxBodyBytes)
    : mMaxHead(maxHeadBytes), mMaxBody(maxBodyBytes) {}

// Drops just the consumed bytes. What is left belongs to a next request that the client sent
// early, and mStarted then reports it as begun.
void RequestParser::reset() {
    mBuffer.erase(0, mPos);
    mPos = 0;
    mStage = Stage::HEAD;
    mRemaining = 0;
    mTrailerBytes = 0;
    mKeepAlive = true;
    mContinueAsked = false;
    mErrorStatus = 0;
    mRequest = Request();
    mStarted = !mBuffer.empty();
}

// Keep-alive ends too, because after an error it is unknown where the next request would begin.
RequestParser::State RequestParser::fail(int status) {
    mErrorStatus = status;
    mKeepAlive = false;
    return State::FAILED;
}

RequestParser::State RequestParser::feed(const char* data, size_t size) {
    if (mErrorStatus != 0) return State::FAILED;
    if (size > 0) mBuffer.append(data, size);
    if (mStage == Stage::HEAD) {
        // Blank lines before a request line are allowed and skipped.
        while (mPos + 1 < mBuffer.size() && mBuffer[mPos] == '\r' && mBuffer[mPos + 1] == '\n') mPos += 2;
        mStarted = mPos < mBuffer.size();
        size_t end = mBuffer.find("\r\n\r\n", mPos);
        if (end == std::string::npos) {
            // The limit is tested both here and below: here for a head that keeps growing without
            // an end, below for one that arrives whole in a single piece.
            return mBuffer.size() - mPos > mMaxHead ? fail(431) : State::NEED_MORE;
        }
        if (end - mPos > mMaxHead) return fail(431);
        State head = parseHead(end);
        // From parseHead, NEED_MORE means that the head was accepted and the body comes next; a
        // failure or CONTINUE goes straight to the caller.
        if (head != State::NEED_MORE) return head;
    }
    return parseBody();
}

RequestParser::State RequestParser::parseHead(size_t end) {
    std::string head = mBuffer.substr(mPos, end - mPos);
    mPos = end + 4;
    size_t lineEnd = head.find("\r\n");
    // Without header fields lineEnd is npos, and substr then takes the whole head as the request
    // line.
    std::string line = head.substr(0, lineEnd);
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    // Exactly two spaces are allowed, so the three parts cannot be read in two ways.
    if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) return fail(400);
    std::string method = line.substr(0, sp1);
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string version = line.substr(sp2 + 1);
    if (method.empty() || method.size() > 16) return fail(400);
    for (char c : method) {
        if (c < 'A' || c > 'Z') return fail(400);
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return fail(505);
    for (unsigned char c : target) {
        // Spaces, control characters and non-ASCII bytes must arrive percent-encoded.
        if (c <= 0x20 || c >= 0x7f) return fail(400);
    }
    // An absolute target ("http://host/path") names the path after its authority.
    if (target.compare(0, 7, "http://") == 0) {
        size_t slash = target.find('/', 7);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    if (target.empty() || target[0] != '/') return fail(400);
    target = target.substr(0, target.find('#'));
    // Looked for before decoding, so an encoded "%3F" stays part of the path.
    size_t question = target.find('?');
    mRequest.method = method;
    // The decoded path may hold any byte (a search word in a page address); whoever turns it
    // into a file name checks it.
    mRequest.path = percentDecode(target.substr(0, question), false);
    if (question != std::string::npos) {
        mRequest.query = target.substr(question + 1);
        addFormPairs(mRequest.query, mRequest.params);
    }
    // HTTP/1.1 connections persist by default and HTTP/1.0 ones do not; a Connection header below
    // can change either.
    mKeepAlive = version == "HTTP/1.1";

    std::string contentLength;
    bool chunked = false;
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        if (next == std::string::npos) next = head.size();
        std::string field = head.substr(pos, next - pos);
        pos = next + 2;
        size_t colon = field.find(':');
        // Folded lines (a leading blank) and names with other characters are refused.
        if (colon == std::string::npos || colon == 0) return fail(400);
        for (size_t i = 0; i < colon; ++i) {
            if (!isTokenChar(static_cast<unsigned char>(field[i]))) return fail(400);
        }
        std::string name = lower(field.substr(0, colon));
        std::string value = trim(field.substr(colon + 1));
        if (name == "content-length") {
            // Eighteen digits always fit in unsigned long long, so the stoull calls below cannot
            // throw. Signs and comma lists are refused.
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
                return fail(400);
            // A repeated header passes only with identical text: "10" and "010" conflict.
            if (!contentLength.empty() && contentLength != value) return fail(400);
            contentLength = value;
        } else if (name == "transfer-encoding") {
            if (lower(value) != "chunked" || chunked) return fail(501);
            chunked = true;
        } else if (name == "connection") {
            if (hasToken(value, "close")) mKeepAlive = false;
            // Tested second, so keep-alive wins when both words are present.
            if (hasToken(value, "keep-alive")) mKeepAlive = true;
        } else if (name == "expect") {
            if (lower(value) != "100-continue") return fail(417);
            mContinueAsked = true;
        }
        mRequest.headers.emplace_back(name, value);
    }
    // Both framings at once leave the body's end ambiguous: refused.
    if (chunked && !contentLength.empty()) return fail(400);
    if (chunked) {
        mStage = Stage::CHUNK_SIZE;
    } else if (!contentLength.empty() && std::stoull(contentLength) > 0) {
        unsigned long long length = std::stoull(contentLength);
        // Checked before the reserve, so an oversized announcement costs no memory.
        if (length > mMaxBody) return fail(413);
        mRemaining = static_cast<size_t>(length);
        mRequest.body.reserve(mRemaining);
        mStage = Stage::BODY;
    } else {
        mStage = Stage::DONE;
        // With no body to wait for, the client needs no interim answer.
        mContinueAsked = false;
    }
    if (mContinueAsked) {
        // Cleared so that CONTINUE is returned once. The stage is already set, so the next feed,
        // even with no new bytes, goes on with the body.
        mContinueAsked = false;
        return State::CONTINUE;
    }
    return State::NEED_MORE;
}

RequestParser::State RequestParser::parseBody() {
    for (;;) {
        // Recomputed on each pass because the stages below move mPos and may shorten the buffer.
        size_t available = mBuffer.size() - mPos;
        switch (mStage) {
            case Stage::HEAD:
                return State::NEED_MORE;
            case Stage::BODY:
            case Stage::CHUNK_DATA: {
                // Takes what is there up to the end of this body or chunk: with 10 bytes due and 4
                // available, 4 are moved and 6 remain.
                size_t take = available < mRemaining ? available : mRemaining;
                mRequest.body.append(mBuffer, mPos, take);
                mPos += take;
                mRemaining -= take;
                if (mRemaining > 0) {
                    // Consumed bytes are dropped as the body grows, so the buffer stays small.
                    mBuffer.erase(0, mPos);
                    mPos = 0;
                    return State::NEED_MORE;
                }
                mStage = mStage == Stage::BODY ? Stage::DONE : Stage::CHUNK_END;
                break;
            }
            case Stage::CHUNK_SIZE: {
                size_t lineEnd = mBuffer.find("\r\n", mPos);
                if (lineEnd == std::string::npos) return available > kMaxChunkLine ? fail(400) : State::NEED_MORE;
                if (lineEnd - mPos > kMaxChunkLine) return fail(400);
                std::string line = mBuffer.substr(mPos, lineEnd - mPos);
                mPos = lineEnd + 2;
                // Anything after ';' is an extension and is ignored: "1A;x=1" announces 26 bytes.
                std::string digits = trim(line.substr(0, line.find(';')));
                // Fifteen hex digits make 60 bits, so the sum below cannot overflow.
                if (digits.empty() || digits.size() > 15) return fail(400);
                unsigned long long size = 0;
                for (char c : digits) {
                    int d = hexDigit(c);
                    if (d < 0) return fail(400);
                    size = size * 16 + static_cast<unsigned>(d);
                }
                if (size == 0) {
                    mStage = Stage::TRAILER;
                    break;
                }
                // Refused as soon as the announced chunk would pass the cap, before its bytes.
                if (size > mMaxBody - mRequest.body.size()) return fail(413);
                // The check above also keeps the body within mMaxBody, so its subtraction cannot
                // wrap for a later chunk.
                mRemaining = static_cast<size_t>(size);
                mStage = Stage::CHUNK_DATA;
                break;
            }
            case Stage::CHUNK_END:
                // Waits for both bytes, since a lone '\r' does not yet show whether the chunk
                // ended properly.
                if (available < 2) return State::NEED_MORE;
                if (mBuffer.compare(mPos, 2, "\r\n") != 0) return fail(400);
                mPos += 2;
                mStage = Stage::CHUNK_SIZE;
                break;
            case Stage::TRAILER: {
                size_t lineEnd = mBuffer.find("\r\n", mPos);
                if (lineEnd == std::string::npos) {
                    return mTrailerBytes + available > mMaxHead ? fail(431) : State::NEED_MORE;
                }
                // Adds up over the lines, because mPos moves on and `available` no longer counts
                // the earlier ones. Trailer fields are measured and skipped, not added to the
                // headers.
                mTrailerBytes += lineEnd - mPos + 2;
                if (mTrailerBytes > mMaxHead) return fail(431);
                // An empty line ends the trailer; with no trailer fields it directly follows the
                // zero-size chunk's line.
                bool last = lineEnd == mPos;
                mPos = lineEnd + 2;
                if (last) mStage = Stage::DONE;
                break;
            }
            case Stage::DONE: {
                std::string type = lower(mRequest.get_header_value("content-type"));
                // Comparing just the first 33 characters accepts a parameter such as ";
                // charset=utf-8". Body pairs join those of the query, so a name in both has two
                // values.
                if (type.compare(0, 33, "application/x-www-form-urlencoded") == 0) {
                    addFormPairs(mRequest.body, mRequest.params);
                }
                return State::COMPLETE;
            }
        }
    }
}

}  // namespace http
}  // namespace service
