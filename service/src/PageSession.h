#pragma once
// Who is looking at a page. The game writes the player's time-stamped user-id token into every
// page address; a token is fresh for a few minutes only, while a player may browse the pages far
// longer. A page load with a fresh token of a known account opens a session for the web view (a
// random id in an HttpOnly cookie, kept in the database, so several service processes on one
// database share it); later loads of the same player's pages pass with the token of that first
// address, even when stale, as long as the cookie names a live session of the same account.
// A stale token without such a session, a token of another account than the session's, and a
// token that does not open are refused, so a page never shows another player's data.
#include <string>

namespace service {

class Database;

struct PageSessionRules {
    std::string tokenKey;
    // The token window of the call interface.
    long tokenMaxAge = 300;
    long tokenMaxAhead = 60;
    // A session ends after this long without a page load, and at the latest after `lifetime`.
    long idle = 3600;
    long lifetime = 24 * 3600;
};

struct Viewer {
    std::string uid;
    std::string name;
    // The token as it came in the address; links of the page carry it on.
    std::string token;
};

enum class Admission { ADMITTED, UNKNOWN, EXPIRED };

// Creates the sessions table when missing.
bool preparePageSessions(Database& db);

// Decides a page load: the token of the address, the request's Cookie header and the time.
// Admitted: `viewer` is filled and `setCookie` holds a Set-Cookie value to send (empty when the
// cookie the browser holds is still right).
Admission admitViewer(Database& db, const PageSessionRules& rules, const std::string& token,
                      const std::string& cookieHeader, long now, Viewer& viewer, std::string& setCookie);

// The value of one cookie in a Cookie header ("" when absent).
std::string cookieValue(const std::string& header, const std::string& name);

}  // namespace service
