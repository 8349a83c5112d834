#pragma once
// The edit tab's video search: the service's search page in the shared web view, from which the
// player picks the video of a new chart (the page's "openEdit" starts the recorder). While the
// edit record holds a chart the tab shows that chart's sharing screen instead.
#include <memory>
#include <string>

#include "Classes/ui/ContextLayer.h"

class CommonLayer;
class QMWebView;
namespace engine {
class Scene;
}

class EditSelectScene : public ContextLayer {
  public:
    // The sharing screen when the edit record holds a chart, else a scene holding this screen.
    static engine::Scene* createScene();
    static EditSelectScene* create();
    ~EditSelectScene() override;

    void initContext() override;
    void onBack() override;
    std::string getMyJobCategoryName() const override { return "EditSelectScene"; }
    // Leaves for the chart selection on the play tab.
    void nextScene();

    // The search page's address: QM_URLV + "youtube/youtube_search/view/" + the encrypted user
    // id, then "/" + the percent-encoded search word when there is one.
    static std::string searchAddress();
    QMWebView* getWebView() const { return mWebView; }

  private:
    EditSelectScene() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    CommonLayer* mFrame = nullptr;
    QMWebView* mWebView = nullptr;
    // The shared web view outlives the screen: its hooks check this before touching it.
    std::shared_ptr<EditSelectScene*> mAlive = std::make_shared<EditSelectScene*>(this);
};
