/*
 * Opens a shared chart's page from a pending deep link. install() hands SchemeHelper two
 * functions, one that tells whether the current screen accepts a link and one that runs it; run()
 * then takes the link, checks it and replaces the scene.
 */
#include "Classes/screens/QMRunScheme.h"

#include "Classes/platform/SchemeHelper.h"
#include "Classes/screens/SelectScene.h"
#include "Classes/ui/LWFHelperNode.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

bool QMRunScheme::run() {
    const Json link = SchemeHelper::popScheme();
    if (link["method"].string_value() != kOpenVazade) return false;
    // The link comes from outside the game and its id goes into a page address.
    const std::string yid = link["yid"].string_value();
    if (!SchemeHelper::isChartId(yid)) {
        // dump() prints the raw JSON value, so an id that is a number or absent still shows in the
        // log although yid is empty then.
        engine::log("QMRunScheme: not a chart id: %s", link["yid"].dump().c_str());
        return false;
    }
    engine::Scene* select = SelectScene::createScene(1, "", yid, false);
    if (!select) return false;
    engine::Director::getInstance()->replaceScene(select);
    return true;
}

bool QMRunScheme::takesLinks(const std::string& category) {
    for (const char* name : {"SelectScene", "EditSelectScene", "EditShareScene", "SettingMenuScene"})
        if (category == name) return true;
    return false;
}

void QMRunScheme::install() {
    SchemeHelper::sScreenTakesScheme = [] { return takesLinks(LWFHelperNode::currentJobCategoryName()); };
    SchemeHelper::sRunScheme = [] { run(); };
}
