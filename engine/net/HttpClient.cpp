/*
 * Looks up reply headers and chooses the process's HTTP client: the installed one if set, else a
 * shared default.
 */
#include "engine/net/HttpClient.h"

#include <strings.h>

namespace engine {

std::string HttpResponse::header(const std::string& name) const {
    for (const std::string& line : headers) {
        // The colon must directly follow the name, so "Content" does not match "Content-Type:
        // text/plain".
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t start = line.find_first_not_of(" \t", name.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return std::string();
}

namespace {
HttpClient* sInstalled = nullptr;
}

HttpClient& HttpClient::getInstance() {
    if (sInstalled) return *sInstalled;
    // Reached only with nothing installed, so its thread starts no sooner.
    static CurlHttpClient processClient;
    return processClient;
}

void HttpClient::install(HttpClient* client) {
    sInstalled = client;
}

}  // namespace engine
