#pragma once
// Calls the play host makes into the service client, which is not part of the program yet. Each
// entry stays empty (the call is skipped) until that module fills it in.
#include <functional>
#include <string>

struct HostSeams {
    // A service batch with QMWebAPI::rollback_coin(), submitted without waiting for the answer.
    std::function<void()> rollbackCoin;
    // QMWebAPI::getAddUserAgent(): what the service's pages expect added to the user agent.
    std::function<std::string()> addUserAgent;
    // QM_ROOT: the service's root address, ending in "/".
    std::function<std::string()> serviceRoot;
};

HostSeams& hostSeams();
