#pragma once
// The blocking screen shown when the service demands a newer application (common "status" 3):
// its first button opens the application's store page, its second ends the application. The
// version the service named in "new_version" is shown under the dialog when there is one.
#include <string>

#include "Classes/screens/BlockingScreen.h"

class ForceUpdateScene : public BlockingScreen {
  public:
    // `newVersion` is the reply's "new_version" text ("" when the page command asked for it).
    static engine::Scene* createScene(const std::string& newVersion = "");
    std::string getMyJobCategoryName() const override { return "ForceUpdateScene"; }
    const std::string& getNewVersion() const { return mNewVersion; }

  private:
    explicit ForceUpdateScene(std::string newVersion);
    void onFirstButton() override;
    void addDetails() override;

    std::string mNewVersion;
};
