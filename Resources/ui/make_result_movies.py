#!/usr/bin/env python3
"""Writes the movies of the result screen: the result panel (ui/result/result.lwf), the rank-in
panels (ui/rankin/rank_in.lwf for ranks 4 and below, ui/rankin_top3/rank_in_top3.lwf for the top
three) and the rating pop-up (ui/result_pop/result_popup.lwf), in the format of MOVIE_FORMAT.md,
for the 1080-wide design screen.

Run it after changing a layout and commit the movies it writes:
  python3 Resources/ui/make_result_movies.py
"""
from make_widget_movies import (CARD, CARD_EDGE, CYAN, DARK_BUTTON, INK, MUTED, PINK, SHADOW, TEXT, button, movie,
                                pill_button, rect, stops, text, write)

GOLD = "#FFD24A"
RANK_COLOURS = {"N": "#8C97B3", "E": "#8C97B3", "D": "#7FD1FF", "C": "#5FE3B0", "B": "#3FE0FF", "A": "#FF8A4F",
                "S": GOLD, "L": PINK}


def only(frame, item):
    item["from"] = frame
    item["to"] = frame
    return item


def digit_symbol(size, colour):
    """Ten frames "num_0" ... "num_9", each showing its digit."""
    return {"frames": 10, "labels": {"num_%d" % d: d for d in range(10)}, "actions": stops(range(10)),
            "children": [only(d, text("d%d" % d, str(d), 0, 0, size * 0.7, size * 1.2, size, color=colour))
                         for d in range(10)]}


def counter(prefix, symbol, right, y, pitch, count=6):
    """Clips prefix1_mc (the ones) ... prefixN_mc, laid out right to left from `right`."""
    return [{"type": "clip", "name": "%s%d_mc" % (prefix, k), "symbol": symbol, "x": right - (k - 1) * pitch, "y": y}
            for k in range(1, count + 1)]


def star(name, x, y, lit, size=84):
    return text(name, "★" if lit else "☆", x, y, size, size, size, color=GOLD if lit else "#4A5372")


def stars_clip(prefix_label, event_prefix, count_labels, size=84, gap=110, with_buttons=True):
    """Labels prefix_label + n (n = 1..5) light n stars; `count_labels` adds a label for none."""
    labels = {prefix_label + str(n): n for n in range(1, 6)}
    labels.update(count_labels)
    children = []
    for frame in range(6):
        for i in range(5):
            children.append(only(frame, star("star%d" % i, (i - 2) * gap, 0, i < frame, size)))
    if with_buttons:
        for i in range(5):
            n = i + 1
            up = [rect("hit%d" % n, 0, 0, gap, gap, fill="#FFFFFF00")]
            children.append(button("star_btn%d" % n, (i - 2) * gap, 0, gap, gap, up, **{"onRelease": [
                {"do": "gotoAndStop", "label": prefix_label + str(n)}, {"do": "event", "name": "Rating%d" % n}]}))
    return {"frames": 6, "labels": labels, "actions": stops(range(6)), "children": children}


def result():
    symbols = {
        "digit_big": digit_symbol(112, TEXT),
        "digit_mid": digit_symbol(56, TEXT),
        "digit_small": digit_symbol(44, MUTED),
        "digit_gold": digit_symbol(52, GOLD),
    }
    ranks = ["none", "e", "d", "c", "b", "a", "s", "l"]
    rank_children = []
    for frame, r in enumerate(ranks):
        letter = "-" if r == "none" else r.upper()
        colour = RANK_COLOURS.get(letter, MUTED)
        rank_children.append(only(frame, rect("rank_ring", 0, 0, 280, 280, stroke=colour, line=10, radius=140)))
        rank_children.append(only(frame, text("rank_letter", letter, 0, 6, 260, 260, 200, color=colour)))
    symbols["rank"] = {"frames": 8, "labels": {"result_rank_" + r: i for i, r in enumerate(ranks)},
                       "actions": stops(range(8)), "children": rank_children}
    b_full = [rect("full_bg", -170, 0, 320, 64, fill="#FF4FA3", radius=32),
              text("full_txt", "FULL COMBO", -170, 0, 320, 64, 34, color="#FFFFFF")]
    b_best = [rect("best_bg", 170, 0, 320, 64, fill=GOLD, radius=32),
              text("best_txt", "NEW BEST", 170, 0, 320, 64, 34, color=INK)]
    badge_children = [only(1, dict(i)) for i in b_full] + [only(2, dict(i)) for i in b_best]
    badge_children += [only(3, dict(i)) for i in b_full + b_best]
    symbols["badge"] = {"frames": 4, "labels": {"badge_none": 0, "badge_fullcombo": 1, "badge_newbestscore": 2,
                                                "badge_fullcombo_newbestscore": 3},
                        "actions": stops(range(4)), "children": badge_children}
    rating = stars_clip("rating_", "Rating", {"rating_nodata": 0})
    symbols["rating"] = rating
    symbols["rank_data"] = {"frames": 3, "labels": {"normal": 0, "outside": 1, "error": 2},
                            "actions": stops(range(3)), "children": [
        only(0, text("rank_head", "ランキング", -300, 0, 260, 70, 40, color=MUTED, align="left")),
        *[only(0, c) for c in counter("ranktext_", "digit_gold", 160, 0, 36, 6)],
        only(0, text("rank_unit", "位", 230, 0, 80, 70, 44, color=GOLD)),
        only(1, text("rank_outside", "ランキング圏外", 0, 0, 700, 70, 42, color=MUTED)),
        only(2, text("rank_error", "スコアを送信できませんでした（あとで再送します）", 0, 0, 800, 70, 32, color=PINK)),
    ]}
    symbols["baloon"] = {"frames": 61, "labels": {"none": 0, "animation": 1}, "actions": [
        {"frame": 0, "do": "stop"}, {"frame": 60, "do": "gotoAndPlay", "label": "animation"}], "children": [
        {"type": "clip", "name": "baloon_body", "symbol": "baloon_body", "from": 1, "to": 60,
         "keys": [{"frame": 1, "y": 0, "ease": "inOut"}, {"frame": 30, "y": -12, "ease": "inOut"}, {"frame": 60, "y": 0}]},
    ]}
    symbols["baloon_body"] = {"frames": 1, "children": [
        rect("baloon_bg", 0, 0, 360, 54, fill=PINK, radius=27),
        text("baloon_txt", "シェアでコインGET!", 0, 0, 340, 54, 28, color="#FFFFFF")]}
    retry_up = [rect("retry_bg", 0, 0, 440, 150, fill=DARK_BUTTON, stroke="#FFFFFF40", radius=75),
                text("retry_txt", "もう一度", 0, 0, 400, 150, 48)]
    retry_coin_up = [rect("retry_bg", 0, 0, 440, 150, fill=DARK_BUTTON, stroke="#FFFFFF40", radius=75),
                     text("retry_txt", "もう一度", -40, 0, 300, 150, 48),
                     rect("retry_coin", 130, 0, 44, 44, fill=GOLD, radius=22),
                     text("txt_coin", "0", 180, 0, 80, 150, 40, color=GOLD, align="left")]
    symbols["btn_left"] = {"frames": 2, "labels": {"no_coin": 0, "has_coin": 1}, "actions": stops([0, 1]),
                           "children": [only(0, button("btn_retry", 0, 0, 440, 150, retry_up)),
                                        only(1, button("btn_retry", 0, 0, 440, 150, retry_coin_up))]}
    right = []
    for frame, label in enumerate(["OK", "次へ", "戻る"]):
        right.append(only(frame, pill_button("btn_ok", "txt_btn_ok", label, 0, 0, 440, 150, True)))
    symbols["btn_right"] = {"frames": 3, "labels": {"ok": 0, "next": 1, "back": 2}, "actions": stops(range(3)),
                            "children": right}
    # The entry: the panel's rows come in, the thumbnail cue, then the rank-in cue; "last_animation"
    # is the closing glow once the ranking is shown.
    symbols["first_effect"] = {"frames": 121, "labels": {"first": 0, "last_animation": 70},
                               "actions": [{"frame": 12, "do": "event", "name": "ThumbIn"},
                                           {"frame": 45, "do": "event", "name": "RankInStart"},
                                           {"frame": 69, "do": "stop"}, {"frame": 120, "do": "stop"}],
                               "children": [
        rect("sweep", -700, 0, 500, 1500, fill="#3FE0FF18", rotation=18, **{"from": 0, "to": 40},
             keys=[{"frame": 0, "x": -700, "ease": "out"}, {"frame": 40, "x": 1800}]),
        rect("glow", 540, 240, 340, 340, stroke=GOLD, line=6, radius=170, **{"from": 70, "to": 120},
             keys=[{"frame": 70, "scale": 0.8, "alpha": 1, "ease": "out"}, {"frame": 110, "scale": 1.5, "alpha": 0}]),
    ]}

    def row(label, prefix, y, colour):
        return [text(prefix + "label", label, 150, y, 300, 70, 44, color=colour, align="left", anchor=[0, 0.5])] + \
            counter(prefix, "digit_mid", 900, y, 40)

    def slide(frame, x):
        return [{"frame": 0, "alpha": 0, "x": x - 60}, {"frame": frame, "alpha": 0, "x": x - 60, "ease": "out"},
                {"frame": frame + 14, "alpha": 1, "x": x}]
    children = [
        rect("panel_shadow", 540, 816, 1024, 1600, fill=SHADOW, radius=56),
        rect("panel", 540, 800, 1000, 1580, fill=CARD, stroke=CARD_EDGE, radius=48),
        rect("thumb_frame", 129.5, 59.5, 127, 97, stroke="#FFFFFF40", line=4, radius=6),
        text("txt_title", "", 620, 60, 780, 90, 44, align="left", anchor=[0.5, 0.5]),
        {"type": "clip", "name": "result_rank_mc", "symbol": "rank", "x": 250, "y": 360,
         "keys": [{"frame": 0, "scale": 1}]},
        text("score_head", "SCORE", 880, 250, 300, 60, 36, color=MUTED, align="right"),
        *counter("score_", "digit_big", 950, 350, 76),
        text("best_head", "BEST", 640, 450, 120, 50, 32, color=MUTED, align="left"),
        *counter("bestscore_", "digit_small", 950, 450, 32),
        {"type": "clip", "name": "badge_mc", "symbol": "badge", "x": 540, "y": 560},
        rect("rows_bg", 540, 820, 900, 400, fill="#0B1020A0", radius=32),
        *row("PERFECT", "perfect_", 670, "#FFD24A"),
        *row("GREAT", "great_", 745, "#FF4FA3"),
        *row("GOOD", "good_", 820, "#3FE0FF"),
        *row("MISS", "miss_", 895, "#8C97B3"),
        *row("MAX COMBO", "combo_", 970, TEXT),
        text("rating_head", "このdizを評価", 540, 1080, 600, 60, 34, color=MUTED),
        {"type": "clip", "name": "rating_mc", "symbol": "rating", "x": 540, "y": 1160},
        {"type": "clip", "name": "play_result_data_mc", "symbol": "rank_data", "x": 470, "y": 1270},
        button("ranking_detail_btn", 900, 1270, 180, 80, [
            rect("rk_bg", 0, 0, 180, 80, stroke=CYAN, line=4, radius=40),
            text("rk_txt", "詳細", 0, 0, 160, 80, 34, color=CYAN)]),
        text("coin_head", "獲得コイン", 330, 1350, 300, 60, 34, color=MUTED),
        rect("coin_icon", 520, 1350, 48, 48, fill=GOLD, radius=24),
        *counter("coin_", "digit_gold", 760, 1350, 36),
        button("btn_android_share", 960, 1350, 120, 90, [
            rect("sh_bg", 0, 0, 110, 84, fill=DARK_BUTTON, stroke="#FFFFFF40", radius=42),
            text("sh_txt", "共有", 0, 0, 100, 84, 30)]),
        {"type": "clip", "name": "share_baloon_mc", "symbol": "baloon", "x": 760, "y": 1428},
        {"type": "clip", "name": "btn_left_mc", "symbol": "btn_left", "x": 290, "y": 1518},
        {"type": "clip", "name": "btn_right_mc", "symbol": "btn_right", "x": 790, "y": 1518},
    ]
    for i, item in enumerate(children):
        if item.get("type") in ("clip", "text", "button") and "keys" not in item and "from" not in item:
            item["keys"] = slide(min(i, 30) // 2, item.get("x", 0))
    symbols["body"] = {"frames": 61, "actions": stops([60]), "children": children}
    root = {"frames": 2, "labels": {"play_result": 0, "testplay_result": 1}, "actions": stops([0, 1]),
            "children": [
        {"type": "clip", "name": "body_mc", "symbol": "body", "x": 0, "y": 0},
        only(1, rect("test_ribbon", 540, 150, 360, 56, fill=PINK, radius=28)),
        only(1, text("test_txt", "テストプレイ", 540, 150, 360, 56, 32, color="#FFFFFF")),
        {"type": "clip", "name": "result_first_effect", "symbol": "first_effect", "x": 0, "y": 0},
    ]}
    symbols["root"] = root
    return movie(1080, 1600, symbols)


def rank_in(top3):
    symbols = {"digit": digit_symbol(150, "#FFFFFF")}
    pop = [{"frame": 0, "scale": 0.2, "alpha": 0, "ease": "out"}, {"frame": 16, "scale": 1.15, "alpha": 1, "ease": "inOut"},
           {"frame": 24, "scale": 1.0}]
    if top3:
        medal_colours = {1: GOLD, 2: "#D7DEEA", 3: "#D89A5B"}
        for name, size, alpha in [("medal_light_effect", 640, 0.35), ("medal_base", 460, 1),
                                  ("medal_base_effect01", 520, 0.6), ("medal_base_effect02", 580, 0.3)]:
            symbols[name] = {"frames": 4, "labels": {"medal_%d" % n: n for n in (1, 2, 3)}, "actions": stops(range(4)),
                             "children": [only(n, rect(name + "_r", 0, 0, size, size, fill=medal_colours[n] if name == "medal_base" else None,
                                                       stroke=None if name == "medal_base" else medal_colours[n], line=10,
                                                       radius=size / 2, alpha=alpha)) for n in (1, 2, 3)]
                             + [only(n, text("medal_num", str(n), 0, 10, 300, 300, 260, color=INK)) for n in (1, 2, 3)
                                if name == "medal_base"]}
        body = [{"type": "clip", "name": n, "symbol": n} for n in
                ("medal_light_effect", "medal_base_effect02", "medal_base_effect01", "medal_base")]
    else:
        colours = {"4": "#3FE0FF", "5": "#5FE3B0", "6": "#7FD1FF", "7": "#B58CFF", "8": "#8C97B3"}
        for name, size, alpha in [("hishi_shadow3", 700, 0.15), ("hishi_shadow2", 640, 0.25), ("hishi_shadow1", 580, 0.4),
                                  ("hishi_effect2", 540, 0.5), ("hishi_effect1", 500, 0.7), ("hishi_base_bg", 440, 1)]:
            solid = name == "hishi_base_bg"
            symbols[name] = {"frames": 6, "labels": {"bg_" + c: i + 1 for i, c in enumerate("45678")},
                             "actions": stops(range(6)),
                             "children": [only(i + 1, rect(name + "_r", 0, 0, size, size, rotation=45, alpha=alpha,
                                                           fill="#131829" if solid else None, stroke=colours[c],
                                                           line=12 if solid else 6, radius=24))
                                          for i, c in enumerate("45678")]}
        digits = []
        for count in (1, 2, 3):
            for k in range(1, count + 1):
                x = (count - 1) * 55 - (k - 1) * 110
                digits.append(only(count, {"type": "clip", "name": "digit_%d_%d_mc" % (count, k), "symbol": "digit",
                                           "x": x, "y": -10}))
        symbols["rank_text"] = {"frames": 4, "labels": {"digit_%d" % n: n for n in (1, 2, 3)},
                                "actions": stops(range(4)), "children": digits}
        body = [{"type": "clip", "name": n, "symbol": n} for n in
                ("hishi_shadow3", "hishi_shadow2", "hishi_shadow1", "hishi_effect2", "hishi_effect1", "hishi_base_bg")]
        body.append({"type": "clip", "name": "rank_text", "symbol": "rank_text"})
        body.append(text("rank_unit", "位", 0, 150, 200, 90, 72, color=TEXT))
    symbols["rank_in_body"] = {"frames": 1, "children": body}
    symbols["rank_in"] = {"frames": 111, "labels": {"rank_in_wait": 0, "rank_in_start": 1},
                          "actions": [{"frame": 0, "do": "stop"}, {"frame": 110, "do": "event", "name": "RankInEnd"},
                                      {"frame": 110, "do": "stop"}],
                          "children": [
        {"type": "clip", "name": "rank_in_body_mc", "symbol": "rank_in_body", "x": 0, "y": 0, "from": 1, "to": 110,
         "keys": [dict(k, frame=k["frame"] + 1) for k in pop]},
        text("rank_in_head", "RANK IN!", 0, -420, 800, 140, 110, color=GOLD if top3 else CYAN, **{"from": 1, "to": 110},
             keys=[{"frame": 1, "alpha": 0, "y": -380}, {"frame": 14, "alpha": 0, "y": -380, "ease": "out"},
                   {"frame": 30, "alpha": 1, "y": -420}]),
    ]}
    symbols["root"] = {"frames": 2, "labels": {"rank_in_wait": 0, "rank_in_start": 1}, "actions": stops([0, 1]),
                       "children": [rect("dim", 540, 960, 1080, 1920, fill="#000000A0"),
                                    {"type": "clip", "name": "rank_in", "symbol": "rank_in", "x": 540, "y": 900}]}
    return movie(1080, 1920, symbols)


def result_popup():
    symbols = {"stars": stars_clip("rating_", "Rating", {"rating_nodata": 0}, size=110, gap=150)}
    symbols["root"] = {"frames": 1, "children": [
        rect("dim", 540, 960, 1080, 1920, fill="#000000A0"),
        rect("panel_shadow", 540, 976, 904, 744, fill=SHADOW, radius=64),
        rect("panel", 540, 960, 880, 720, fill=CARD, stroke=CARD_EDGE, radius=56),
        text("pop_title", "このdizはどうでしたか？", 540, 700, 800, 90, 52),
        rect("pop_accent", 540, 760, 120, 6, fill=PINK, radius=3),
        text("pop_text", "星をタップして評価してください", 540, 830, 800, 60, 34, color=MUTED),
        {"type": "clip", "name": "stars_mc", "symbol": "stars", "x": 540, "y": 960},
        pill_button("btn_popup_ok", "txt_popup_ok", "OK", 540, 1180, 520, 140, True),
    ]}
    return movie(1080, 1920, symbols)


if __name__ == "__main__":
    write("result", result())
    import json, os
    here = os.path.dirname(os.path.abspath(__file__))
    for folder, name, data in [("rankin", "rank_in", rank_in(False)), ("rankin_top3", "rank_in_top3", rank_in(True)),
                               ("result_pop", "result_popup", result_popup())]:
        os.makedirs(os.path.join(here, folder), exist_ok=True)
        with open(os.path.join(here, folder, name + ".lwf"), "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False, indent=1)
            f.write("\n")
