#pragma once
// The check every user-id token of a request passes: it opens with the token key and was made
// at most `maxAge` seconds before and `maxAhead` seconds after `now`.
#include <optional>
#include <string>

#include "protocol/TokenCipher.h"

namespace service {

// A token made at `stamp` is fresh at `now`.
inline bool tokenStampIsFresh(long stamp, long now, long maxAge, long maxAhead) {
    const long age = now - stamp;
    return age <= maxAge && -age <= maxAhead;
}

// The id inside a fresh token (possibly empty: a player without an account yet); nothing when
// the token does not open or is stale.
inline std::optional<std::string> openFreshToken(const std::string& text, const std::string& key, long now,
                                                 long maxAge, long maxAhead) {
    const std::optional<token::Contents> contents = token::openStamped(text, key);
    if (!contents || !tokenStampIsFresh(contents->epochSeconds, now, maxAge, maxAhead)) return std::nullopt;
    return contents->text;
}

}  // namespace service
