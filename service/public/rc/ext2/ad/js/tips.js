{"jp": ["ノーツが判定ラインに重なった瞬間にタップしよう。", "設定画面でタイミングを調整できます。", "譜面を作って公開すると、ほかのプレイヤーが遊べます。"],
 "en": ["Tap when a note meets the judgement line.", "You can adjust the timing on the settings page.", "Make a chart and publish it so that other players can play it."]}
