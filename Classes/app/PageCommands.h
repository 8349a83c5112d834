#pragma once
// The page commands that change screens: opening the selection, calibration, tutorial and forced
// update screens, and starting a chart from its page (download, the coin check, the play's coin
// transaction, then the viewer or the play). Installed into every web view's dispatcher at
// start-up (part of gInstallGameModules).
#include <functional>
#include <string>

class QMWebView;
class VazadeData;

void gInstallPageCommands();

// Downloads chart `yid` under the screen's lock and runs `then` with it; on failure the view is
// hidden behind the error alert until its button is pressed.
void gVazadeDownload(QMWebView* view, const std::string& yid, std::function<void(VazadeData*)> then);
// Checks the coins, opens the play's coin transaction and runs `then` with the record once it is
// open; every refusal puts up its alert with the view hidden.
void gStartChartPlay(QMWebView* view, VazadeData* record, std::function<void(VazadeData*)> then);

// The alert texts of the game start.
constexpr const char* kMsgNotEnoughCoins = "コインが足りません。";
constexpr const char* kMsgOpenTransaction =
    "前回のコイン処理が正しく完了していません。\n正常な状態へ修正します。";
constexpr const char* kMsgStartFailed = "問題が発生しました。";
