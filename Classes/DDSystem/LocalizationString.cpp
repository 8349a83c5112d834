/*
 * Looks up on-screen messages in a fixed table that holds a Japanese and another text per id. The
 * id is used directly as the row index, so two compile-time checks tie the table to the ids. The
 * overloads form a chain: a plain int is checked and cast to an id, the id overload asks for the
 * current language, and the two-argument overload reads the table.
 */
#include "Classes/DDSystem/LocalizationString.h"

#include "Classes/DDSystem/ddUtility.h"

namespace {

// One message in both languages. The texts go out unformatted: placeholders such as %s and %d are
// left for the caller to fill, so an edited text must still match the arguments passed for it.
struct Message {
    MSD_STRING_TYPE id;
    const char* japanese;
    const char* other;
};

// In id order; the check below keeps each row on its id.
constexpr Message kMessages[] = {
    {MSD_DO_NOT_SAVE1, "この譜面は保存されません。", "This chart will not be saved."},
    {MSD_DO_NOT_SAVE2, "保存せずに終了しますか？", "Quit without saving?"},
    {MSD_NOTE1, "ノーツ", "Notes"},
    {MSD_NOTE2, "ノーツを置く位置をタッチしてください", "Touch where the note goes"},
    {MSD_CALIB_HOW_TO, "音に合わせてバーの上でタップしてください。\nタイミングのずれを自動で調整します。",
     "Tap on the bar in time with the sound.\nThe timing offset is adjusted for you."},
    {MSD_CALIB_ANYTIME, "タイミング調整は設定からいつでも行えます。", "You can adjust the timing any time in Settings."},
    {MSD_TUTO1, "バーの上でタップ!", "Tap on the Bar!"},
    {MSD_TUTO2, "矢印の方向にフリック!", "Flick in the direction of the arrow!"},
    {MSD_TUTO3, "長押し", "Touch and hold"},
    {MSD_TUTO4, "押したままドラッグ!", "Hold and drag!"},
    {MSD_TUTO5, "カーブすることも!", "Some will curve!"},
    {MSD_TUTO6, "同時押し", "Tap simultaneously!"},
    {MSD_TUTO7, "赤は高速!", "Red moves fast!"},
    {MSD_TUTO8, "緑は変速！", "Green moves tricky!"},
    {MSD_TUTO9, "バーが動く!", "Watch out! The bar moves too!"},
    {MSD_TUTO10, "下からも!", "From the bottom!"},
    {MSD_VIEWER, "プレビュー", "Preview"},
    {MSD_VIEWER_EXPLANATION, "スクロールで譜面を確認できます", "Scroll to look through the chart"},
    {MSD_DEF_NAME, "未設定", "unknow name"},
    {MSD_EDIT_SHARE_DELETE_BEFORE, "作成中のdizがあります。\n公開するか削除してから新しく作成してください。", ""},
    {MSD_SHARE_VAZADE, "【quilmora U diz紹介】 \n%s\n作成者:%s \n#quilmoraU ", ""},
    {MSD_SHARE_RESULT, "【quilmora U リザルト】 \n%s\nスコア:%d \nRank:%s \n#quilmora", ""},
    {MSD_LOGIN_BONUS, "ログインボーナス：%d", ""},
    {MSD_VAZADE_BONUS, "diz作者ボーナス：%d", ""},
    {MSD_ALERT_TITLE, "お知らせ", "Notice"},
    {MSD_ALERT_OK, "OK", "OK"},
    {MSD_ALERT_NO, "キャンセル", ""},
    {MSD_ALERT_CLOSE, "閉じる", "close"},
    {MSD_ALERT_ERROR, "エラー", "Error"},
    {MSD_ALERT_OFFICIAL, "公式情報へ", ""},
    {MSD_ALERT_SNS_TITLE, "シェア", "Share"},
    {MSD_ALERT_SNS_TEXT, "シェアしてコインをもらおう！", ""},
    {MSD_ALERT_SNS_OK, "シェアする", "Share"},
    {MSD_ALERT_SNS_NO, "しない", "Not now"},
    {MSD_ALERT_SHARE_COIN_TITLE, "コイン消費確認", ""},
    {MSD_ALERT_SHARE_COIN_ANNOTATION, "※明日になればコインを消費せずに公開できます", ""},
    {MSD_ALERT_SHARE_COIN_MESSAGE1,
     "1日に2つ以上のdizを公開するには%dコイン必要です。%dコインをしようしてこのdizを公開しますか？", ""},
    {MSD_ALERT_SHARE_COIN_MESSAGE2, "コインが足りません。\n1日に2つ以上のdizを公開するには%dコイン必要です。", ""},
    {MSD_ALERT_UPLOAD_MESSAGE, "このdizを公開しますか？", ""},
    {MSD_ALERT_UPLOAD_OK, "公開する", ""},
    {MSD_ALERT_DELETE_TITLE, "削除確認", ""},
    {MSD_ALERT_DELETE_MESSAGE,
     "作成中のdizを公開せずに削除してよろしいですか？（いったん削除したdizは元に戻せません。）", ""},
    {MSD_ALERT_DELETE_OK, "削除する", ""},
    {MSD_ALERT_UPDATE_MESSAGE, "新しいバージョンがあります。\nストアでアップデートをしてください。", ""},
    {MSD_ALERT_UPDATE_OK, "ストアへ", ""},
    {MSD_ALERT_UPDATE_NO, "アプリを終了", ""},
    {MSD_ALERT_UPDATE_KEEP, "このまま続ける", ""},
    {MSD_ALERT_ERROR_NETWORK, "通信エラーが発生しました。\n電波状態の良い場所でアプリの操作をもう一度お試しください。", ""},
    {MSD_ALERT_ERROR_MAINTENANCE, "現在メンテナンス中です。\n時間をおいてアプリの操作をもう一度お試しください。", ""},
    {MSD_ALERT_ERROR_CRITICAL,
     "エラーが発生しました。\n申し訳ありませんが、時間をおいてアプリの操作をもう一度お試しください。", ""},
    {MSD_ALERT_ERROR_ERROR, "不明なエラーが発生しました。", ""},
    {MSD_ALERT_CLOUDSAVE_GET, "サーバー上にお客様のデータが存在するため、データを復帰させます。", ""},
    {MSD_ALERT_CLOUDSAVE_OVERWRITE,
     "サーバー上と端末内でお客様のデータが一致しませんでした。\nどちらのデータを利用しますか？", ""},
    {MSD_ALERT_CLOUDSAVE_SERVER, "サーバー上", ""},
    {MSD_ALERT_CLOUDSAVE_LOCAL, "端末内", ""},
    {MSD_TITLE_UPDATE, "アップデート", ""},
    {MSD_TITLE_RESULT, "リザルト", "Result"},
    {MSD_TITLE_EDIT_SHARE, "diz公開", ""},
    {MSD_TITLE_TUTORIAL, "チュートリアル", "Tutorial"},
    {MSD_TITLE_CALIBRATION, "タイミング調整", "Calibration"},
    {MSD_EDIT_BY_TOUCH, "ノーツをタッチして編集", "Touch a note to edit it"},
    {MSD_EDIT_DROP_DELETE, "ここにドロップで削除", "Drop here to delete"},
    {MSD_RATE_US, "レビューのお願い", ""},
    {MSD_THANKS_PLAYING, "quilmora Uをプレイしていただき\nありがとうございます。\nよろしければアプリ評価をお願いします。", ""},
    {MSD_RATE_FUN, "面白い！", ""},
    {MSD_RATE_NO_THANKS, "イマイチ", ""},
    {MSD_EDIT_TOUCH_FIX, "再生を止めてノーツを修正\nもう一度タッチで再開", "Pause to fix notes\nTouch again to resume"},
    {MSD_EDIT_ABLE_TO_SAVE, "いつでも保存できます", "You can save any time"},
    {MSD_ADJUST_TIMING, "タイミングを調整しました", "Timing adjusted"},
};

// Walks the table at compile time and compares each row's id with its index. If the rows for ids 1
// and 2 changed places, i = 1 would find id 2, the result would be false and the build would stop.
constexpr bool rowsInIdOrder() {
    for (int i = 0; i < int(sizeof(kMessages) / sizeof(kMessages[0])); ++i) {
        if (kMessages[i].id != i) return false;
    }
    return true;
}
// A count raised for a new id without a new row fails here. Together with the order check, this
// gives every index below MSD_STRING_COUNT its own row.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == MSD_STRING_COUNT, "one row per message id");
static_assert(rowsInIdOrder(), "the rows follow the ids");

}  // namespace

std::string GetLocalizationString(MSD_STRING_TYPE id, bool japanese) {
    // MSD_STRING_COUNT is one past the last row, so it is turned away like a negative id, with an
    // empty string.
    if (id < 0 || id >= MSD_STRING_COUNT) return std::string();
    return japanese ? kMessages[id].japanese : kMessages[id].other;
}

// Asks for the language on each call; a text fetched earlier keeps the language it was fetched in.
std::string GetLocalizationString(MSD_STRING_TYPE id) {
    return GetLocalizationString(id, ddIsLocalizeJapan());
}

std::string GetLocalizationString(int id) {
    // The range is tested before the cast, so a number outside the table never becomes an id.
    if (id < 0 || id >= MSD_STRING_COUNT) return std::string();
    // The cast selects the overload for ids; passing the int on as it is would call this same
    // function again without end.
    return GetLocalizationString(static_cast<MSD_STRING_TYPE>(id));
}
