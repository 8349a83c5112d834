#pragma once
// The headless backend's web views: pages are simulated in-process by handlers registered per
// address prefix. Everything a page does reaches the game on the engine clock: reports are
// scheduled at a time and delivered, in time order, by SimulatedWeb::update() once per frame, so
// the same clock and calls always give the same sequence.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/web/WebView.h"

namespace engine {
namespace headless {

// What a simulated page can do to the view showing it. Navigations and messages it schedules are
// dropped when the view has moved to another page by the time they are due.
class SimulatedPageContext {
  public:
    virtual ~SimulatedPageContext() = default;
    // The address the page was loaded with.
    virtual const std::string& url() const = 0;
    virtual std::string userAgent() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Navigates the view as a page script assigning location.href would; the address passes the
    // view's before-load callback like every navigation.
    virtual void navigate(const std::string& url, double delaySeconds = 0.0) = 0;
    // Sends a message to the view's JavaScript callback.
    virtual void sendMessage(const std::string& message, double delaySeconds = 0.0) = 0;
    // From onLoad only: the load is reported finished this long after it started (default 0).
    virtual void setLoadTime(double seconds) = 0;
    // From onLoad only: the load ends, after the load time, in a failure with this code instead of
    // finishing (as a platform reports a load it interrupted).
    virtual void failLoad(int errorCode) = 0;
};

// One page shown in one view; made afresh for every load of its address (going back included).
class SimulatedPage {
  public:
    virtual ~SimulatedPage() = default;
    // The page was loaded with this full address (query included).
    virtual void onLoad(SimulatedPageContext& page, const std::string& url) {
        (void)page;
        (void)url;
    }
    // The game evaluated a script in the view while this page was shown.
    virtual void onScript(SimulatedPageContext& page, const std::string& script) {
        (void)page;
        (void)script;
    }

    // The percent-decoded value of a query key of an address; empty when the key is absent.
    static std::string queryValue(const std::string& url, const std::string& key);
};

class SimulatedWeb {
  public:
    using PageFactory = std::function<std::unique_ptr<SimulatedPage>()>;
    // What pages see before the game changes it; it names no product, as a platform's would not.
    static constexpr const char* kDefaultUserAgent =
        "Mozilla/5.0 (Linux; Headless) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile SimulatedWeb/1.0";

    static SimulatedWeb& getInstance();

    // Makes WebView::create() build simulated views.
    void install();
    // Pages for every address beginning with prefix; the longest matching prefix wins. Addresses
    // that match none fail to load (kErrorCannotConnect for http(s), else kErrorUnsupportedURL).
    void registerPage(const std::string& prefix, PageFactory factory);
    void unregisterPage(const std::string& prefix);
    void clearPages();

    // Delivers every report whose time has come on the engine clock, in time order (reports
    // scheduled during this call wait for the next one). Called once per frame.
    void update();

    // The live simulated views, oldest first.
    std::vector<WebView*> views() const;
    // Every script evaluated in the view, in order; empty for a view that is not simulated.
    const std::vector<std::string>& evaluatedScripts(const WebView* view) const;
    // Reports scheduled and not delivered yet (all views).
    std::size_t pendingReports() const { return mReports.size(); }

  private:
    class View;
    enum class ReportKind { Navigate, GoBack, Finish, Fail, Message };
    struct Report {
        double time;
        std::uint64_t order;
        int viewId;
        ReportKind kind;
        std::string text;  // the address, or the message
        int errorCode;
        // The page that scheduled it, or 0 for the game's own requests and the view's failures.
        std::uint64_t document;
    };

    SimulatedWeb() = default;
    void schedule(int viewId, ReportKind kind, const std::string& text, double delaySeconds,
                  std::uint64_t document, int errorCode = 0);
    // Drops the game's loads and back steps of a view that have not started yet.
    void dropRequests(int viewId);
    const PageFactory* findPage(const std::string& url) const;
    int addView(View* view);
    void removeView(int viewId);

    std::map<std::string, PageFactory> mPages;
    std::map<int, View*> mViews;
    std::vector<Report> mReports;
    std::uint64_t mNextOrder = 1;
    std::uint64_t mNextDocument = 1;
    int mNextViewId = 1;
    bool mUpdating = false;
};

}  // namespace headless
}  // namespace engine
