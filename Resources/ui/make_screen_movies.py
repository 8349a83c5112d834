#!/usr/bin/env python3
"""Writes the full-screen movies of the title and the tutorial screens (welcome, tutorial start and end):
a dark stage with drifting light bars, a card that pops in with its heading and text, and one
button whose release fires the screen's event. The format is MOVIE_FORMAT.md's; the layout is
for the 1080 x 1920 design screen.

Run it after changing a layout and commit the movies it writes:
  python3 Resources/ui/make_screen_movies.py
"""
from make_widget_movies import (CARD, CARD_EDGE, CYAN, MUTED, PINK, SHADOW, TEXT, button, movie, pill_button,
                                rect, stops, text, write)

BACKDROP = "#0A0E1A"


def drifting_bars():
    """Slanted light bars sliding slowly across the backdrop, looping every four seconds."""
    bars = []
    for i, (y, colour, width) in enumerate([(380, "#3FE0FF30", 900), (820, "#FF4FA326", 700),
                                            (1320, "#3FE0FF22", 1100), (1680, "#FF4FA31C", 800)]):
        start = -600 if i % 2 == 0 else 1680
        end = 1680 if i % 2 == 0 else -600
        bars.append(rect("bar%d" % i, start, y, width, 26, fill=colour, radius=13, rotation=-12,
                         keys=[{"frame": 0, "x": start, "ease": "linear"}, {"frame": 239, "x": end}]))
    return {"frames": 240, "children": bars}


def notes_row(y):
    """Three lane marks with a note falling on each, one after another: what the play looks like."""
    children = []
    for i, x in enumerate([340, 540, 740]):
        children.append(rect("lane%d" % i, x, y, 8, 360, fill="#FFFFFF20", radius=4))
        children.append(rect("hit%d" % i, x, y + 170, 120, 12, fill=CYAN, radius=6))
        delay = i * 20
        children.append(rect("note%d" % i, x, y - 180, 110, 40, fill=PINK if i == 1 else CYAN, radius=20,
                             keys=([{"frame": 0, "y": y - 180, "alpha": 0}] if delay else []) + [
                                   {"frame": delay, "y": y - 180, "alpha": 1, "ease": "in"},
                                   {"frame": delay + 40, "y": y + 170, "alpha": 1, "ease": "out"},
                                   {"frame": delay + 55, "y": y + 170, "alpha": 0}]))
    return {"frames": 120, "children": children}


def screen(heading, lines, button_label, event, step):
    card_keys = [{"frame": 0, "scale": 0.85, "alpha": 0, "ease": "out"}, {"frame": 18, "scale": 1.0, "alpha": 1}]
    button_keys = [{"frame": 0, "alpha": 0}, {"frame": 14, "alpha": 0, "ease": "out"}, {"frame": 30, "alpha": 1}]
    card = {"frames": 1, "children": [
        rect("card_shadow", 0, 16, 904, 1144, fill=SHADOW, radius=64),
        rect("card", 0, 0, 880, 1120, fill=CARD, stroke=CARD_EDGE, radius=56),
        text("txt_step", step, 0, -480, 700, 60, 34, color=CYAN),
        text("txt_heading", heading, 0, -390, 780, 110, 72, color=TEXT),
        rect("accent", 0, -318, 140, 8, fill=PINK, radius=4),
        {"type": "clip", "name": "notes_mc", "symbol": "notes", "x": -540, "y": -40},
        text("txt_body", "\n".join(lines), 0, 300, 760, 300, 40, color=MUTED, wrap=True),
    ]}
    root = {"frames": 31, "labels": {"start": 0}, "actions": stops([30]), "children": [
        rect("backdrop", 0, 0, 1080, 1920, fill=BACKDROP, anchor=(0, 0)),
        {"type": "clip", "name": "bars_mc", "symbol": "bars", "x": 0, "y": 0},
        text("txt_logo", "quilmora", 540, 190, 800, 120, 88, color=TEXT),
        {"type": "clip", "name": "card_mc", "symbol": "card", "x": 540, "y": 900, "keys": card_keys},
        pill_button("btn_next", "txt_btn_next", button_label, 540, 1640, 640, 150, True, events=[event],
                    keys=button_keys),
    ]}
    return movie(1080, 1920, {"root": root, "bars": drifting_bars(), "card": card, "notes": notes_row(0)})


def title():
    """The title: the game's name with a pulsing ring, one start button per kind of start (root
    labels "first" and "normal"), the version line and the maker's links."""
    ring = {"frames": 120, "children": [
        rect("ring_outer", 0, 0, 520, 520, stroke="#3FE0FF60", line=6, radius=260,
             keys=[{"frame": 0, "scale": 0.9, "alpha": 0.9, "ease": "inOut"}, {"frame": 60, "scale": 1.06, "alpha": 0.4, "ease": "inOut"},
                   {"frame": 119, "scale": 0.9, "alpha": 0.9}]),
        rect("ring_inner", 0, 0, 400, 400, stroke="#FF4FA370", line=4, radius=200,
             keys=[{"frame": 0, "scale": 1.05, "ease": "inOut"}, {"frame": 60, "scale": 0.94, "ease": "inOut"},
                   {"frame": 119, "scale": 1.05}]),
        rect("disc", 0, 0, 300, 300, fill="#131829", stroke="#3FE0FF", line=6, radius=150),
        text("note", "♪", 0, 6, 240, 240, 180, color=CYAN),
    ]}
    links = {"frames": 2, "labels": {"linktext_exist": 0, "linktext_none": 1}, "actions": stops([0, 1]), "children": [
        only(0, button("btn_maker", 0, 0, 420, 70, [text("maker_txt", "vendrel games", 0, 0, 420, 70, 30, color=MUTED)],
                       onRelease=[{"do": "event", "name": "MvxHpLink"}])),
    ]}
    fade_in = [{"frame": 0, "alpha": 0, "ease": "out"}, {"frame": 30, "alpha": 1}]
    root = {"frames": 2, "labels": {"first": 0, "normal": 1}, "actions": stops([0, 1]), "children": [
        {"type": "clip", "name": "ring_mc", "symbol": "ring", "x": 540, "y": 640},
        text("txt_logo", "quilmora", 540, 1030, 900, 170, 150, color=TEXT),
        text("txt_sub", "U  —  play the music you love", 540, 1140, 900, 60, 36, color=MUTED),
        rect("accent", 540, 1200, 160, 8, fill=PINK, radius=4),
        only(0, pill_button("btn_first", "txt_btn_first", "はじめる", 540, 1330, 620, 160, True)),
        only(1, pill_button("btn_start", "txt_btn_start", "スタート", 540, 1330, 620, 160, True)),
        button("btn_inquiry", 340, 1490, 360, 70, [text("inquiry_txt", "お問い合わせ", 0, 0, 360, 70, 32, color=MUTED)],
               onRelease=[{"do": "event", "name": "InquiryOpen"}]),
        {"type": "clip", "name": "mvxlinktext_mc", "symbol": "links", "x": 740, "y": 1490},
        text("version_text", "version", 540, 1880, 1000, 50, 26, color=MUTED),
    ]}
    return movie(1080, 1920, {"root": root, "ring": ring, "links": links})


def only(frame, item):
    item["from"] = frame
    item["to"] = frame
    return item


def welcome():
    return screen("ようこそ！", ["はじめに、タップのタイミングを", "あなたの端末に合わせます。",
                             "音に合わせてタップしてください。"], "タイミング調整へ", "CalibrationStart", "STEP 1 / 3")


def tutorial_start():
    return screen("遊び方", ["ノーツが線に重なった瞬間に", "タップ・フリック・なぞる。",
                           "まずは練習してみましょう！"], "チュートリアルを始める", "TutorialStart", "STEP 2 / 3")


def tutorial_end():
    return screen("準備完了！", ["おつかれさまでした。", "好きな曲のdizを選んで", "プレイしましょう！"],
                  "曲をえらぶ", "TutorialEnd", "STEP 3 / 3")


if __name__ == "__main__":
    for name, make in [("title", title), ("welcome", welcome), ("tutorial_start", tutorial_start), ("tutorial_end", tutorial_end)]:
        write(name, make())
