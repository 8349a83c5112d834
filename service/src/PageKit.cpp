/*
 * Provides the text helpers from which the service's pages are put together. html and url escape a
 * value for the place it is written to, and commandAttr builds on html to carry JSON in an
 * attribute. languageOf picks the Lang that document writes into the page, and refusal is a small
 * page made with document. The functions share no changing state, so they can be called in any
 * order.
 */
#include "service/src/PageKit.h"

#include <cctype>

namespace service {
namespace page {

std::string html(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    // Works in one pass over the input, so the "&" of an entity just written is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string url(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    // The unsigned type matters: a negative char is invalid for isalnum and would index `digits`
    // below zero. The UTF-8 bytes C3 A9 become "%c3%a9".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string urlDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // The check for two more characters keeps a cut escape such as "%4" at the end as it
            // is; "%zz" also stays, while "%41" gives "A".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string commandAttr(const std::string& method, const Json::object& params) {
    // The JSON is dumped first and escaped second, so a browser reading the attribute gets the
    // exact JSON back.
    return html(Json(Json::object{{"method", Json(method)}, {"params", Json(params)}}).dump());
}

// The locale is looked for only after "quilmora" in the user agent. With the name but no locale
// marker, the choice falls through to Accept-Language.
Lang languageOf(const std::string& userAgent, const std::string& acceptLanguage) {
    static const std::string marker = ";locale; ";
    size_t at = userAgent.find("quilmora");
    if (at != std::string::npos) {
        size_t locale = userAgent.find(marker, at);
        if (locale != std::string::npos) {
            std::string code = userAgent.substr(locale + marker.size(), 2);
            // Just the two letters after the marker count: "ja_JP" is Japanese, any other code
            // English.
            return code == "ja" ? Lang::JA : Lang::EN;
        }
    }
    std::string first = acceptLanguage.substr(0, acceptLanguage.find_first_of(",;"));
    size_t start = first.find_first_not_of(' ');
    // An empty or missing header has no entry to judge, so the page is Japanese.
    if (start == std::string::npos) return Lang::JA;
    return first.compare(start, 2, "ja") == 0 ? Lang::JA : Lang::EN;
}

std::string clip(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string grouped(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5. The sign is added last and does not count.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// 65 gives "1:05"; a negative duration is shown as "0:00".
std::string minutesSeconds(long seconds) {
    if (seconds < 0) seconds = 0;
    std::string s = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

std::string document(Lang lang, const std::string& title, const std::string& bodyClass,
                     const std::string& body) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + std::string(lang == Lang::JA ? "ja" : "en") +
                      "\" class=\"" + html(bodyClass) +
                      "\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" "
                      "content=\"width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no\">"
                      "<title>" +
                      html(title) +
                      "</title>"
                      "<link rel=\"stylesheet\" href=\"/rc/ext2/pages/quilmora.css\">"
                      "<script src=\"/rc/ext2/pages/quilmora.js\"></script>"
                      "</head><body class=\"" +
                      html(bodyClass) + "\">" + body + "</body></html>\n";
    return out;
}

std::string refusal(Lang lang, const std::string& heading, const std::string& message) {
    std::string body = "<main class=\"notice\"><div class=\"notice-icon\">!</div><h1>" + html(heading) +
                       "</h1><p>" + html(message) + "</p></main>";
    // The heading is passed on unescaped because document escapes the title itself.
    return document(lang, heading, "refused", body);
}

}  // namespace page
}  // namespace service
