#pragma once
// The load hooks the menu screens put on the shared web view: while one of the service's pages
// loads, the screen is busy (its lock category held) and shows the loading indicator; once it has
// loaded (or failed), both go and the footer banner is shown or closed for that address. Only
// "http" addresses count; "native:" calls pass through untouched.
#include <functional>
#include <string>

class ContextLayer;
class QMWebView;

// Installs the hooks of `screen` on `view`. `bannerFor(url)` says whether the banner shows on a
// loaded page. The hold is taken once per load however often the page navigates before it ends,
// so a page that moves on while loading cannot leave the screen busy for good.
void gInstallMenuPageHooks(ContextLayer* screen, QMWebView* view, std::function<bool(const std::string& url)> bannerFor);
