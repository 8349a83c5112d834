#!/usr/bin/env python3
"""Writes the full-screen movies of the tutorial screens (welcome, tutorial start and end):
a dark stage with drifting light bars, a card that pops in with its heading and text, and one
button whose release fires the screen's event. The format is MOVIE_FORMAT.md's; the layout is
for the 1080 x 1920 design screen.

Run it after changing a layout and commit the movies it writes:
  python3 Resources/ui/make_screen_movies.py
"""
from make_widget_movies import (CARD, CARD_EDGE, CYAN, MUTED, PINK, SHADOW, TEXT, movie, pill_button, rect,
                                stops, text, write)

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
                             keys=[{"frame": 0, "y": y - 180, "alpha": 0},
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
        {"type": "clip", "name": "notes_mc", "symbol": "notes", "x": -540, "y": -160},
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
    for name, make in [("welcome", welcome), ("tutorial_start", tutorial_start), ("tutorial_end", tutorial_end)]:
        write(name, make())
