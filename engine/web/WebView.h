#pragma once
// An embedded web page view. Pages call the game by navigating (for example to "native:..."
// addresses): every load, whether asked for by the game or by the page, passes the before-load
// callback first, which may refuse it. The game calls into the page by evaluating JavaScript.
// The platform part of a view comes from a factory that the backend installs.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class WebViewPlatform;

class WebView : public Ref {
  public:
    // Load failure codes reported to the failed-load callback; backends map their own errors onto them.
    static constexpr int kErrorCancelled = -999;        // stopped, or replaced by another load
    static constexpr int kErrorUnsupportedURL = -1002;  // no page can be loaded at the address
    static constexpr int kErrorCannotConnect = -1004;   // the server refused or did not answer

    // Returns false to refuse the load; the current page then stays.
    using ShouldStartLoading = std::function<bool(WebView* view, const std::string& url)>;
    using DidFinishLoading = std::function<void(WebView* view, const std::string& url)>;
    using DidFailLoading = std::function<void(WebView* view, const std::string& url, int errorCode)>;
    using JavaScriptCallback = std::function<void(WebView* view, const std::string& message)>;
    // Makes the platform part of a view; nullptr when the platform cannot make one.
    using Factory = std::function<std::unique_ptr<WebViewPlatform>(WebView& view)>;

    // Installs the backend's factory (an empty one uninstalls it); returns the previous one.
    static Factory setFactory(Factory factory);
    // A new view (autoreleased), or nullptr and an "unsupported" log line when no backend makes one.
    static WebView* create();
    ~WebView() override;

    void loadURL(const std::string& url);
    void evaluateJS(const std::string& script);
    // Stops the load in progress and drops loads asked for but not started yet.
    void stopLoading();
    bool canGoBack() const;
    void goBack();
    void clearHistory();
    // The title the current page set; empty when it set none.
    std::string getTitle() const;
    // The address of the page shown; empty before the first page.
    std::string getURL() const;
    std::string getUserAgent() const;
    void setUserAgent(const std::string& userAgent);
    void setVisible(bool visible);
    bool isVisible() const;
    // The view's rectangle in screen coordinates.
    void setFrame(const Rect& frame);
    Rect getFrame() const;

    void setOnShouldStartLoading(ShouldStartLoading callback) { mShouldStartLoading = std::move(callback); }
    void setOnDidFinishLoading(DidFinishLoading callback) { mDidFinishLoading = std::move(callback); }
    void setOnDidFailLoading(DidFailLoading callback) { mDidFailLoading = std::move(callback); }
    void setOnJSCallback(JavaScriptCallback callback) { mJavaScriptCallback = std::move(callback); }

  protected:
    WebView() = default;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    // Asks the installed factory for the platform part; false (and a log line) when there is none.
    // Derived views call it from their own init().
    bool init();

  private:
    friend class WebViewPlatform;

    std::unique_ptr<WebViewPlatform> mPlatform;
    ShouldStartLoading mShouldStartLoading;
    DidFinishLoading mDidFinishLoading;
    DidFailLoading mDidFailLoading;
    JavaScriptCallback mJavaScriptCallback;
};

// The backend's side of one view. The backend reports what happens to the page through the
// report functions, on the main thread.
class WebViewPlatform {
  public:
    explicit WebViewPlatform(WebView& view) : mView(view) {}
    virtual ~WebViewPlatform() = default;
    WebViewPlatform(const WebViewPlatform&) = delete;
    WebViewPlatform& operator=(const WebViewPlatform&) = delete;

    virtual void loadURL(const std::string& url) = 0;
    virtual void evaluateJS(const std::string& script) = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual void clearHistory() = 0;
    virtual std::string getTitle() const = 0;
    virtual std::string getURL() const = 0;
    virtual std::string getUserAgent() const = 0;
    virtual void setUserAgent(const std::string& userAgent) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual Rect getFrame() const = 0;

    WebView& view() const { return mView; }

  protected:
    // The owner's approval of a load; true when no callback is set.
    bool reportShouldStartLoading(const std::string& url);
    void reportDidFinishLoading(const std::string& url);
    void reportDidFailLoading(const std::string& url, int errorCode);
    void reportJavaScriptCallback(const std::string& message);

  private:
    WebView& mView;
};

}  // namespace engine
