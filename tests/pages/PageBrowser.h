#pragma once
// A real browser engine for the page tests: one WebKitGTK web view (the engine of the desktop
// game's web view) in an offscreen window, driven synchronously. "native:" navigations are
// caught before they load and kept, decoded, as the game's command dispatcher would see them.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pagetest {

class PageBrowser {
  public:
    PageBrowser(int width, int height);
    ~PageBrowser();
    PageBrowser(const PageBrowser&) = delete;
    PageBrowser& operator=(const PageBrowser&) = delete;

    void setUserAgent(const std::string& userAgent);
    // Loads `url` and waits until it has loaded (true) or failed; then runs the game's
    // "onDidFinishLoading()" in it, as the game does after every load.
    bool load(const std::string& url);
    // Runs a script and gives back its value as text ("" for undefined); `js` is an expression.
    std::string eval(const std::string& js);
    // JSON.stringify of the expression's value.
    std::string json(const std::string& js) { return eval("JSON.stringify(" + js + ")"); }
    // Clicks the first element matching `selector`; false when there is none.
    bool click(const std::string& selector);
    // Runs the main loop for `ms` milliseconds.
    void pump(int ms);
    // Waits up to `ms` for at least `count` commands, then returns and forgets every command
    // caught so far: each the JSON object of one "native:" URL, percent-decoded.
    std::vector<std::string> takeCommands(size_t count, int ms = 3000);
    // The address the view shows now.
    std::string address() const;
    // Forgets every cookie, as a fresh web view would start.
    void clearCookies();
    // Writes the visible page as a PNG.
    bool screenshot(const std::string& path);

    static void onNavigation(PageBrowser* self, const char* uri);
    static void onLoaded(PageBrowser* self, bool ok);

  private:
    GtkWidget* mWindow = nullptr;
    WebKitWebView* mView = nullptr;
    std::vector<std::string> mCommands;
    bool mLoading = false;
    bool mLoadOk = false;
};

}  // namespace pagetest
