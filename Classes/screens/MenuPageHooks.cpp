#include "Classes/screens/MenuPageHooks.h"

#include <memory>

#include "Classes/data/LockManager.h"
#include "Classes/ui/ContextLayer.h"
#include "Classes/ui/Footer.h"
#include "Classes/web/QMWebView.h"

namespace {

bool isPageAddress(const std::string& url) {
    return url.compare(0, 4, "http") == 0;
}

}  // namespace

void gInstallMenuPageHooks(ContextLayer* screen, QMWebView* view, std::function<bool(const std::string&)> bannerFor) {
    if (!screen || !view) return;
    // The hooks live with the view, which outlives the screen: they hold the category by name and
    // reach the screen only while it is the one on show.
    const std::string category = screen->getMyJobCategoryName();
    auto loading = std::make_shared<bool>(false);
    view->setOnShouldStartLoading([screen, category, loading](QMWebView*, const std::string& url) {
        if (!isPageAddress(url)) return true;
        if (!*loading) {
            *loading = true;
            LockManager::getInstance()->retain(category);
            if (ContextLayer::sContextLayer == screen) screen->showLoading(false);
        }
        return true;
    });
    view->setOnDidFinishLoading([screen, category, loading, bannerFor](QMWebView*, const std::string& url) {
        if (!isPageAddress(url) || !*loading) return;
        *loading = false;
        if (ContextLayer::sContextLayer == screen) screen->closeLoading(false);
        LockManager::getInstance()->release(category);
        Footer::setAd(bannerFor && bannerFor(url));
    });
}
