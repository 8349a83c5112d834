#pragma once
// The blocking screen shown while the service is under maintenance (a reply with HTTP status 503
// and a common block): its first button opens the official announcement page, its second ends
// the application. The player starts the game again once the maintenance is over.
#include "Classes/screens/BlockingScreen.h"

class MaintenanceScene : public BlockingScreen {
  public:
    static constexpr const char* kTitle = "メンテナンス中";

    static engine::Scene* createScene();
    std::string getMyJobCategoryName() const override { return "MaintenanceScene"; }

  private:
    MaintenanceScene();
    void onFirstButton() override;
};
