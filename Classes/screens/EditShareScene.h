#pragma once
// The edit tab while the edit record holds a chart: the chart on the sharing panel, with test
// play, edit again, delete, and publishing with a comment (free after the service's free-upload
// time, otherwise paid through an upload coin transaction). A publication empties the edit
// record and lands on the new chart's page.
#include <functional>
#include <memory>
#include <string>

#include "Classes/ui/ContextLayer.h"

class CommonLayer;
class EditShareNode;
class WebAlertView;
namespace engine {
class Scene;
}

class EditShareScene : public ContextLayer {
  public:
    enum NEXT_SCENE { NEXT_TEST_PLAY = 0, NEXT_EDIT = 1, NEXT_VIDEO_SEARCH = 2, NEXT_PUBLISHED = 3, NEXT_LEAVE = 4 };

    // The video search when the edit record is empty, else a scene holding this screen.
    static engine::Scene* createScene();
    static EditShareScene* create();
    bool init() override;
    ~EditShareScene() override;

    void initContext() override;
    void onBack() override;
    std::string getMyJobCategoryName() const override { return "EditShareScene"; }

    // Seconds until the next publication is free (epoch free time - now); below 0: free now.
    static int uploadTimeleft();
    void onShare();
    void opneCommentForm();
    void doTransactionShare(const std::string& comment);
    void doShare(const std::string& comment, std::function<void(bool)> done = [](bool) {});
    void onDelete();
    // Replaces the screen (on the main thread); chartId is the published chart's, for NEXT_PUBLISHED.
    void nextScene(NEXT_SCENE next, const std::string& chartId);

    // The chart being edited is forgotten: video id, chart, title, durations and clear rank.
    static void clearEditData();
    // The comment form's address for the comment field.
    static std::string commentFormAddress(const std::string& comment);

    EditShareNode* getPanel() const { return mPanel; }
    const std::string& getComment() const { return mComment; }
    // The comment form on show, or nullptr.
    WebAlertView* getCommentForm() const { return mForm; }

    static constexpr float kFadeSeconds = 0.66f;
    static constexpr int kDialogDepth = 100;
    static constexpr int kAlertDepth = 500;
    static constexpr int kFormDepth = 200;

  private:
    EditShareScene() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    void refreshShareButton();
    void closeCommentForm();

    CommonLayer* mFrame = nullptr;
    EditShareNode* mPanel = nullptr;
    std::string mComment;
    WebAlertView* mForm = nullptr;
    bool mLeaving = false;
    // Callbacks from dialogs, pages and actions check this before touching the screen.
    std::shared_ptr<EditShareScene*> mAlive = std::make_shared<EditShareScene*>(this);
};
