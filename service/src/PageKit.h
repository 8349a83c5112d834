#pragma once
// Building blocks of the service's web pages: escaping for each place a text is written (HTML
// text and attributes, JSON inside an attribute, URL components), the page language chosen from
// the game's user agent, and the common page frame (style sheet, script, viewport).
#include <string>

#include "engine/json/Json.h"

namespace service {
namespace page {

// The text with & < > " ' replaced by entities: safe as HTML text and inside a quoted attribute.
std::string html(const std::string& text);
// Every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) as %xx: one path segment or
// one query value.
std::string url(const std::string& text);
// The percent-decoded text ("+" is a blank); a malformed escape is kept as written.
std::string urlDecode(const std::string& text);

// A page command as the game reads it: {"method": method, "params": params}, written as an
// attribute value (data-native) that the page script sends through one "native:" navigation.
std::string commandAttr(const std::string& method, const Json::object& params = {});

enum class Lang { JA, EN };

// Japanese unless the game's user-agent suffix (";locale; xx_YY;") names another language; a
// browser without the suffix is judged by its first Accept-Language entry.
Lang languageOf(const std::string& userAgent, const std::string& acceptLanguage);

// The Japanese or the English text by the page language.
inline const char* tr(Lang lang, const char* ja, const char* en) {
    return lang == Lang::JA ? ja : en;
}

// The text cut to at most `maxBytes` bytes without splitting a UTF-8 character.
std::string clip(const std::string& text, size_t maxBytes);

// Whole numbers with a thousands separator ("1,234,567").
std::string grouped(long long value);
// "m:ss" for a duration in seconds.
std::string minutesSeconds(long seconds);

// A complete HTML document: title (escaped here), the body markup (already escaped by the
// caller), the body's class (one word, a page kind for the style sheet).
std::string document(Lang lang, const std::string& title, const std::string& bodyClass,
                     const std::string& body);

// The page shown for an address that does not name a known player or a fresh enough token.
std::string refusal(Lang lang, const std::string& heading, const std::string& message);

}  // namespace page
}  // namespace service
