/*
 * Runs web views as a queue of timed reports. Requests from the game and from pages do not act at
 * once: they become reports, and update() hands those that are due to their view, earliest first.
 * The view then asks the game's approval, builds a page from the matching factory and schedules
 * the outcome of the load as another report. Reports carry a document number tying them to the
 * page that made them, with 0 for those that must outlive a page change. A view registers itself
 * on construction and takes its pending reports with it when destroyed.
 */
#include "engine/backends/headless/SimulatedWeb.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace engine {
namespace headless {

namespace {
// Frame times are sums of 1/60 s steps; a report due at the same moment must not slip a frame
// because of the last bit of the sum.
constexpr double kDueTolerance = 1e-9;

// A text shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Query values use '+' for spaces and %XX escapes; a broken escape is kept as written.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // For "%41" the digits give 4 * 16 + 1 = 65, the letter A. In "100%" no two digits
            // follow, so the sign stays.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string SimulatedPage::queryValue(const std::string& url, const std::string& key) {
    std::size_t start = url.find('?');
    if (start == std::string::npos) return std::string();
    std::size_t end = url.find('#', start);
    // The fragment is cut off: for "p?a=1&b=x%20y#t" the query is "a=1&b=x%20y", and key b gives
    // "x y".
    std::string query = url.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    std::size_t pos = 0;
    // The last pair sets next to the query's size, so pos ends one past it and the loop stops; an
    // empty query still makes one pass.
    while (pos <= query.size()) {
        std::size_t next = query.find('&', pos);
        if (next == std::string::npos) next = query.size();
        std::string pair = query.substr(pos, next - pos);
        std::size_t equals = pair.find('=');
        // Pairs are split before decoding, so an escaped & or = inside a value does not break it.
        // The first of several equal keys wins, and a key without = gives an empty value.
        if (percentDecode(pair.substr(0, equals)) == key) {
            return equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        }
        pos = next + 1;
    }
    return std::string();
}

// One simulated view: its history, the page it shows and the state a platform view keeps.
class SimulatedWeb::View final : public WebViewPlatform, public SimulatedPageContext {
  public:
    View(WebView& host, SimulatedWeb& web) : WebViewPlatform(host), mWeb(web) { mId = web.addView(this); }
    ~View() override {
        // The page goes first: its destructor must not find the view half torn down.
        mPage.reset();
        mWeb.removeView(mId);
    }

    // The load starts at a later delivery, never inside this call. Document 0 keeps the request
    // alive when the view changes page before it is due.
    void loadURL(const std::string& url) override { mWeb.schedule(mId, ReportKind::Navigate, url, 0.0, 0); }
    void evaluateJS(const std::string& script) override {
        // Kept even when no page is shown, so the list holds what the game asked for rather than
        // what a page handled.
        mScripts.push_back(script);
        if (mPage) mPage->onScript(*this, script);
    }
    void stopLoading() override {
        // Requests not yet started vanish without a report; only a load already in progress is
        // reported cancelled. The cancellation is a Fail report, which dropRequests() leaves
        // alone.
        mWeb.dropRequests(mId);
        cancelLoad();
    }
    bool canGoBack() const override { return mIndex > 0; }
    void goBack() override {
        if (canGoBack()) mWeb.schedule(mId, ReportKind::GoBack, std::string(), 0.0, 0);
    }
    void clearHistory() override {
        if (mIndex < 0) return;
        // Only the shown entry remains, so canGoBack() turns false. An index of -1 means nothing
        // has been loaded yet and there is no entry to keep.
        mHistory = {mHistory[mIndex]};
        mIndex = 0;
    }
    std::string getTitle() const override { return mTitle; }
    std::string getURL() const override { return mURL; }
    std::string getUserAgent() const override { return mUserAgent; }
    void setUserAgent(const std::string& userAgent) override { mUserAgent = userAgent; }
    void setVisible(bool visible) override { mVisible = visible; }
    bool isVisible() const override { return mVisible; }
    void setFrame(const Rect& frame) override { mFrame = frame; }
    Rect getFrame() const override { return mFrame; }

    const std::string& url() const override { return mURL; }
    std::string userAgent() const override { return mUserAgent; }
    void setTitle(const std::string& title) override { mTitle = title; }
    void navigate(const std::string& url, double delaySeconds) override {
        // Tagged with the current page's number, so deliver() drops it once another page has taken
        // over.
        mWeb.schedule(mId, ReportKind::Navigate, url, delaySeconds, mDocument);
    }
    void sendMessage(const std::string& message, double delaySeconds) override {
        mWeb.schedule(mId, ReportKind::Message, message, delaySeconds, mDocument);
    }
    void setLoadTime(double seconds) override { mLoadTime = seconds; }
    void failLoad(int errorCode) override { mFailCode = errorCode; }

    const std::vector<std::string>& scripts() const { return mScripts; }

    // Handles one due report. The calls into the host can run the game's code, which may change
    // this view, so state is updated before the outcome of a load is reported.
    void deliver(const Report& report) {
        // A page's reports die with the page.
        if (report.document != 0 && report.document != mDocument) return;
        switch (report.kind) {
            case ReportKind::Navigate:
                navigateTo(report.text, false);
                break;
            case ReportKind::GoBack:
                // Checked again because the history may have been cleared or moved between the
                // request and its delivery.
                if (canGoBack()) navigateTo(mHistory[mIndex - 1], true);
                break;
            case ReportKind::Finish:
                // A load that was stopped has already had its cancellation scheduled and must not
                // be reported finished as well.
                if (!mLoading) return;
                mLoading = false;
                reportDidFinishLoading(report.text);
                break;
            case ReportKind::Fail:
                // A page's own failure ends its load, unless the load was cancelled first.
                if (report.document != 0) {
                    if (!mLoading) return;
                    mLoading = false;
                }
                // Document 0 failures skip the loading check: they belong to an address without a
                // page or to a load already cancelled, and mLoading may by now describe a newer
                // load.
                reportDidFailLoading(report.text, report.errorCode);
                break;
            case ReportKind::Message:
                reportJavaScriptCallback(report.text);
                break;
        }
    }

  private:
    void navigateTo(const std::string& url, bool back) {
        // Approval comes before anything changes, so a refused address leaves the page, the
        // history and a running load as they were.
        if (!reportShouldStartLoading(url)) return;
        // Looked up after the approval, so pages registered or removed by that callback count. The
        // pointer is into the page map and is used at once, before more of the game's code can
        // run.
        const PageFactory* factory = mWeb.findPage(url);
        if (!factory) {
            bool web = startsWith(url, "http://") || startsWith(url, "https://");
            mWeb.schedule(mId, ReportKind::Fail, url, 0.0, 0,
                          web ? WebView::kErrorCannotConnect : WebView::kErrorUnsupportedURL);
            return;
        }
        std::unique_ptr<SimulatedPage> page = (*factory)();
        // Must run while mURL still names the old page, since the cancellation reports that
        // address.
        cancelLoad();
        // The approval ran the game's code, which may have changed the history meanwhile.
        if (back && mIndex > 0) {
            --mIndex;
        } else {
            // A new load discards the entries ahead of the current one: with A, B, C and the index
            // at 1, loading D leaves A, B, D and index 2. On the first load the index is -1 and
            // the list is resized to 0.
            mHistory.resize(mIndex + 1);
            mHistory.push_back(url);
            ++mIndex;
        }
        mPage = std::move(page);
        // The new number is set before onLoad() runs, so whatever the page schedules there belongs
        // to it and not to its predecessor. Numbers start at 1, which keeps 0 free for reports
        // without a page.
        mDocument = mWeb.mNextDocument++;
        mURL = url;
        mTitle.clear();
        mLoading = true;
        // Load time and failure code are cleared before onLoad() because they are read right after
        // it; values from the previous page would otherwise decide this load.
        mLoadTime = 0.0;
        mFailCode = 0;
        if (mPage) mPage->onLoad(*this, url);
        // Code 0 means no failure was requested, so the load finishes normally after the load
        // time.
        if (mFailCode != 0) {
            mWeb.schedule(mId, ReportKind::Fail, url, mLoadTime, mDocument, mFailCode);
        } else {
            mWeb.schedule(mId, ReportKind::Finish, url, mLoadTime, mDocument);
        }
    }

    // A load still in progress is reported cancelled, as platforms do when it is stopped or replaced.
    void cancelLoad() {
        if (!mLoading) return;
        mLoading = false;
        // Scheduled with document 0 because the page it concerns may be replaced before delivery,
        // and a report tied to that page would be dropped.
        mWeb.schedule(mId, ReportKind::Fail, mURL, 0.0, 0, WebView::kErrorCancelled);
    }

    SimulatedWeb& mWeb;
    int mId = 0;
    std::vector<std::string> mHistory;
    int mIndex = -1;
    std::unique_ptr<SimulatedPage> mPage;
    std::uint64_t mDocument = 0;
    int mFailCode = 0;
    std::string mURL;
    std::string mTitle;
    bool mLoading = false;
    double mLoadTime = 0.0;
    std::string mUserAgent = kDefaultUserAgent;
    bool mVisible = true;
    Rect mFrame;
    std::vector<std::string> mScripts;
};

SimulatedWeb& SimulatedWeb::getInstance() {
    // Never destroyed: views released while the program exits still find it.
    static SimulatedWeb* instance = new SimulatedWeb();
    return *instance;
}

void SimulatedWeb::install() {
    // The factory keeps a pointer to this object, which must therefore outlive every later
    // creation of a view.
    WebView::setFactory([this](WebView& view) { return std::make_unique<View>(view, *this); });
}

void SimulatedWeb::registerPage(const std::string& prefix, PageFactory factory) {
    mPages[prefix] = std::move(factory);
}

void SimulatedWeb::unregisterPage(const std::string& prefix) {
    mPages.erase(prefix);
}

void SimulatedWeb::clearPages() {
    mPages.clear();
}

const SimulatedWeb::PageFactory* SimulatedWeb::findPage(const std::string& url) const {
    const PageFactory* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [prefix, factory] : mPages) {
        // The longest match wins: for "abcd", prefix "abc" beats "ab". The test for no match yet
        // lets an empty prefix serve as a fallback, as its length 0 never exceeds bestLength.
        if (startsWith(url, prefix) && (!best || prefix.size() > bestLength)) {
            best = &factory;
            bestLength = prefix.size();
        }
    }
    return best;
}

void SimulatedWeb::schedule(int viewId, ReportKind kind, const std::string& text, double delaySeconds,
                            std::uint64_t document, int errorCode) {
    // Negative delays count as zero. The order number separates reports with equal times, which
    // are then delivered in the order they were scheduled.
    double time = Clock::current().now() + std::max(0.0, delaySeconds);
    mReports.push_back(Report{time, mNextOrder++, viewId, kind, text, errorCode, document});
}

void SimulatedWeb::dropRequests(int viewId) {
    mReports.erase(std::remove_if(mReports.begin(), mReports.end(),
                                  [viewId](const Report& r) {
                                      // Navigations scheduled by the page itself carry its
                                      // document number and stay queued.
                                      return r.viewId == viewId && r.document == 0 &&
                                             (r.kind == ReportKind::Navigate || r.kind == ReportKind::GoBack);
                                  }),
                   mReports.end());
}

int SimulatedWeb::addView(View* view) {
    int id = mNextViewId++;
    mViews[id] = view;
    return id;
}

void SimulatedWeb::removeView(int viewId) {
    mViews.erase(viewId);
    // Pending reports go too, so none is left for a view that no longer exists.
    mReports.erase(std::remove_if(mReports.begin(), mReports.end(),
                                  [viewId](const Report& r) { return r.viewId == viewId; }),
                   mReports.end());
}

void SimulatedWeb::update() {
    // A callback that steps the frame again must not deliver reports out of order.
    if (mUpdating) return;
    mUpdating = true;
    double now = Clock::current().now() + kDueTolerance;
    // Reports scheduled from here on get this number or a higher one and are skipped below.
    // Without that limit, a page navigating with no delay on every load would keep the loop
    // running forever.
    std::uint64_t scheduledBefore = mNextOrder;
    for (;;) {
        // Rescanned after every delivery: a callback may drop reports or destroy views.
        auto next = mReports.end();
        for (auto it = mReports.begin(); it != mReports.end(); ++it) {
            if (it->time > now || it->order >= scheduledBefore) continue;
            if (next == mReports.end() || it->time < next->time ||
                (it->time == next->time && it->order < next->order)) {
                next = it;
            }
        }
        if (next == mReports.end()) break;
        // Taken out of the list before delivery, because callbacks can add or erase reports and so
        // invalidate the iterator, and a nested call must not find it again.
        Report report = std::move(*next);
        mReports.erase(next);
        auto view = mViews.find(report.viewId);
        if (view == mViews.end()) continue;
        // Held so that a callback releasing the view cannot delete it under the delivery.
        RefPtr<WebView> keep(&view->second->view());
        view->second->deliver(report);
    }
    mUpdating = false;
}

// Ids only grow and the map is sorted by id, which gives the order of creation.
std::vector<WebView*> SimulatedWeb::views() const {
    std::vector<WebView*> out;
    for (const auto& entry : mViews) out.push_back(&entry.second->view());
    return out;
}

// The reference points into the view and is valid only while that view lives; an unknown view gets
// a static empty list.
const std::vector<std::string>& SimulatedWeb::evaluatedScripts(const WebView* view) const {
    static const std::vector<std::string> kNone;
    for (const auto& entry : mViews) {
        if (&entry.second->view() == view) return entry.second->scripts();
    }
    return kNone;
}

}  // namespace headless
}  // namespace engine
