/*
 * Holds the one shared table of links, filled with defaults that do nothing or return plain values
 * such as tab 1 or "[]", so a caller can use a link before a real one is installed.
 */
#include "Classes/web/WebViewLinks.h"

namespace {

WebViewLinks defaults() {
    WebViewLinks links;
    links.headerSetTitle = [](const std::string&) {};
    links.headerSetHiddenBack = [](bool) {};
    links.footerGetTab = [] { return 1; };
    links.footerSetTab = [](int) {};
    links.currentCategory = [] { return std::string(); };
    links.showNetworkAlert = [](std::function<void()>) {};
    links.makeErrorNode = [](const engine::Size&) -> engine::Node* { return nullptr; };
    links.setLoading = [](bool) {};
    links.achievementsText = [] { return std::string("[]"); };
    return links;
}

}  // namespace

WebViewLinks& gWebViewLinks() {
    // Built on the first call, so static initialisation order does not matter.
    static WebViewLinks links = defaults();
    return links;
}

void gResetWebViewLinks() {
    gWebViewLinks() = defaults();
}
