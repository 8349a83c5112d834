#pragma once
// The world of the page tests: a real service on 127.0.0.1 with a clock the test sets, a
// database seeded with a few players, charts, results and media (some with hostile texts), and
// one browser for every page.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "protocol/TokenCipher.h"
#include "service/src/QuilmoraService.h"
#include "tests/pages/PageBrowser.h"

namespace pagetest {

constexpr const char* kKey = "0123456789abcdefghijklmnopqrstuv";
constexpr long kNow = 1800000000;

// Texts that would run as script or break markup if a page pasted them in.
constexpr const char* kHostileName = "</script><script>window.pwned=1</script>";
constexpr const char* kHostileTitle = "<img src=x onerror=\"window.pwned=2\">'\"&amp;";
constexpr const char* kHostileMedia = "</script><script>window.pwned=3</script>\\u2028";

struct World {
    std::string dir;
    std::atomic<long> now{kNow};
    std::unique_ptr<service::QuilmoraService> service;
    std::unique_ptr<PageBrowser> browser;

    // Starts the service and seeds it; false (with a message) when something failed.
    bool start(std::string& error);
    void stop();

    std::string root() const { return "http://127.0.0.1:" + std::to_string(service->port()); }
    // A token for `uid` made `age` seconds before the service's clock.
    std::string token(const std::string& uid, long age = 0) const {
        return token::sealStamped(uid, now.load() - age, kKey);
    }
    // A page address under the versioned base, with a fresh token of `uid` in place of {t}.
    std::string page(const std::string& pathWithT, const std::string& uid = "u-me", long age = 0) const;
    // Runs one SQL statement on the service's database (a second connection).
    bool sql(const std::string& statement) const;
};

// The user agent of the game's web view: the platform's, then the game's suffix.
std::string gameUserAgent(const std::string& locale);

}  // namespace pagetest
