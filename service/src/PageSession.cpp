/*
 * Admits or refuses a page load from two proofs: a time-stamped token in the address and a session
 * cookie. admitViewer opens the token, looks up its account, then needs either a fresh stamp or a
 * live row in page_sessions for the same account. A matching session is only touched; otherwise a
 * fresh token gets a new row and a new cookie. The table must exist first, so preparePageSessions
 * has to run before admissions start.
 */
#include "service/src/PageSession.h"

#include <openssl/rand.h>

#include <cctype>

#include "protocol/TokenCipher.h"
#include "service/src/Database.h"
#include "service/src/RequestToken.h"

namespace service {

namespace {
constexpr const char* kCookie = "qm_page_session";

std::string newSessionId() {
    unsigned char raw[24];
    // An empty id tells admitViewer that no random bytes were available, and it refuses instead of
    // storing a guessable id.
    if (RAND_bytes(raw, sizeof(raw)) != 1) return "";
    // 24 bytes become 32 URL-safe characters, within the 64 that isSessionId accepts.
    return token::base64UrlEncode(std::string(reinterpret_cast<char*>(raw), sizeof(raw)));
}

bool isSessionId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
    }
    return true;
}

// The account of a live session named by the cookie, or "".
std::string sessionAccount(Database& db, const PageSessionRules& rules, const std::string& id, long now) {
    if (!isSessionId(id)) return "";
    // Both limits are inclusive: with idle 3600 and now 10000, a session last seen at 6400 still
    // lives and one seen at 6399 does not.
    auto rows = db.query("SELECT uid FROM page_sessions WHERE id = ? AND seen >= ? AND created >= ?",
                         {id, now - rules.idle, now - rules.lifetime});
    return rows.empty() ? "" : rows[0].text(0);
}
}  // namespace

bool preparePageSessions(Database& db) {
    return db.run(
               "CREATE TABLE IF NOT EXISTS page_sessions (id TEXT PRIMARY KEY, uid TEXT NOT NULL,"
               " created INTEGER NOT NULL, seen INTEGER NOT NULL)") &&
           db.run("CREATE INDEX IF NOT EXISTS page_sessions_seen ON page_sessions (seen)");
}

std::string cookieValue(const std::string& header, const std::string& name) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(pos, end - pos);
        size_t start = pair.find_first_not_of(' ');
        size_t eq = pair.find('=');
        if (start != std::string::npos && eq != std::string::npos &&
            pair.compare(start, eq - start, name) == 0) {
            // Only the first '=' splits the pair, so a value may hold more of them; the first
            // cookie with the name wins.
            return pair.substr(eq + 1);
        }
        pos = end + 1;
    }
    return "";
}

Admission admitViewer(Database& db, const PageSessionRules& rules, const std::string& tokenText,
                      const std::string& cookieHeader, long now, Viewer& viewer, std::string& setCookie) {
    setCookie.clear();
    std::optional<token::Contents> contents = token::openStamped(tokenText, rules.tokenKey);
    if (!contents || contents->text.empty()) return Admission::UNKNOWN;
    auto account = db.query("SELECT name FROM accounts WHERE uid = ?", {contents->text});
    if (account.empty()) return Admission::UNKNOWN;

    bool fresh = tokenStampIsFresh(contents->epochSeconds, now, rules.tokenMaxAge, rules.tokenMaxAhead);
    std::string cookie = cookieValue(cookieHeader, kCookie);
    // An absent session yields "", which cannot equal the account because an empty token text was
    // refused above.
    bool sessionMatches = sessionAccount(db, rules, cookie, now) == contents->text;
    if (!fresh && !sessionMatches) return Admission::EXPIRED;

    if (sessionMatches) {
        // created stays as it was, so regular visits cannot stretch a session past its lifetime.
        db.run("UPDATE page_sessions SET seen = ? WHERE id = ?", {now, cookie});
    } else {
        // A fresh token opens a new session; the cookie of another account (or an ended
        // session) is replaced, never taken over.
        std::string id = newSessionId();
        if (id.empty() || !db.run("INSERT INTO page_sessions (id, uid, created, seen) VALUES (?, ?, ?, ?)",
                                  {id, contents->text, now, now})) {
            return Admission::EXPIRED;
        }
        db.run("DELETE FROM page_sessions WHERE seen < ? OR created < ?",
               {now - rules.idle, now - rules.lifetime});
        setCookie = std::string(kCookie) + "=" + id +
                    "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(rules.lifetime);
    }
    viewer.uid = contents->text;
    viewer.name = account[0].text(0);
    viewer.token = tokenText;
    return Admission::ADMITTED;
}

}  // namespace service
