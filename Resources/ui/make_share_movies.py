#!/usr/bin/env python3
"""Writes the movie of the sharing screen's panel (ui/share/share.lwf), in the format of
MOVIE_FORMAT.md, for the 1080-wide design screen.

The panel shows the chart being edited: its best test-play rank, a card with the video thumbnail
(put on by the screen), the title and the difficulty, the publish button (only once the chart was
cleared with rank A or better; free or priced) and the test play, edit and delete buttons.

The screen places the thumbnail 664 units below the panel's top when the chart may be published
("share_clear") and 848 units below it otherwise ("share_not_clear"): the card's thumbnail frame
sits there in each state.

Run it after changing the layout and commit the movie it writes:
  python3 Resources/ui/make_share_movies.py
"""
from make_widget_movies import (CARD, CARD_EDGE, CYAN, DARK_BUTTON, INK, MUTED, PINK, SHADOW, TEXT, button, movie,
                                rect, stops, text, write)

GOLD = "#FFD24A"
RANK_COLOURS = {"-": MUTED, "E": "#8C97B3", "D": "#7FD1FF", "C": "#5FE3B0", "B": "#3FE0FF", "A": "#FF8A4F",
                "S": GOLD, "L": PINK}
# Top of the card (and its thumbnail frame) in each root state.
CARD_TOP = {"share_clear": 560, "share_not_clear": 744}
THUMB_TOP, THUMB_BOTTOM = 16, 104


def only(frame, item):
    item["from"] = frame
    item["to"] = frame
    return item


def rank_symbol():
    ranks = ["none", "e", "d", "c", "b", "a", "s", "l"]
    children = []
    for frame, r in enumerate(ranks):
        letter = "-" if r == "none" else r.upper()
        colour = RANK_COLOURS[letter]
        children.append(only(frame, rect("rank_glow", 0, 0, 300, 300, fill=colour + "18", radius=150)))
        children.append(only(frame, rect("rank_ring", 0, 0, 250, 250, stroke=colour, line=10, radius=125)))
        children.append(only(frame, text("rank_letter", letter, 0, 6, 230, 230, 170, color=colour)))
    return {"frames": len(ranks), "labels": {"share_rank_" + r: i for i, r in enumerate(ranks)},
            "actions": stops(range(len(ranks))), "children": children}


def digit_symbol(size):
    """Ten frames "num_0" ... "num_9"; a zero is shown dim, so the unused places read as a counter."""
    children = []
    for d in range(10):
        colour = "#4A5372" if d == 0 else TEXT
        children.append(only(d, text("d%d" % d, str(d), 0, 0, size * 0.7, size * 1.2, size, color=colour)))
    return {"frames": 10, "labels": {"num_%d" % d: d for d in range(10)}, "actions": stops(range(10)),
            "children": children}


def card_symbol():
    children = [
        rect("card_bg", 540, 120, 960, 240, fill="#0B1020B0", stroke="#FFFFFF1A", radius=28),
        # The frame around the thumbnail the screen adds (118 x 88 at x 70, y 16).
        rect("thumb_frame", 129, (THUMB_TOP + THUMB_BOTTOM) / 2, 128, 98, fill="#1B2136", stroke="#FFFFFF40",
             line=4, radius=6),
        # Seen until the thumbnail has come (or when there is none).
        text("thumb_mark", "♪", 129, (THUMB_TOP + THUMB_BOTTOM) / 2, 90, 90, 56, color="#4A5372"),
        text("txt_title", "", 600, 62, 780, 100, 44, align="left", wrap=True),
        text("difficulty_head", "難易度", 330, 182, 240, 60, 34, color=MUTED, align="left"),
    ]
    for k in range(1, 7):
        children.append({"type": "clip", "name": "difficulty_digit_%d" % k, "symbol": "digit",
                         "x": 930 - (k - 1) * 44, "y": 182})
    return {"frames": 1, "children": children}


def share_button_symbol():
    def look(priced):
        items = [rect("share_bg", 0, 0, 880, 170, fill=CYAN, radius=85)]
        if priced:
            items += [text("share_txt", "公開する", -150, 0, 400, 170, 56, color=INK),
                      rect("coin_icon", 110, 0, 60, 60, fill=GOLD, stroke="#B8901F", line=4, radius=30),
                      text("txt_coin", "0", 240, 0, 180, 170, 52, color=INK),
                      text("coin_unit", "コイン", 370, 0, 120, 170, 34, color=INK)]
        else:
            items += [text("share_txt", "公開する", 0, 0, 600, 170, 56, color=INK),
                      text("free_tag", "無料", 330, 0, 120, 170, 34, color=INK)]
        return items
    pulse = {"type": "clip", "name": "share_pulse", "symbol": "pulse", "x": 0, "y": 0}
    return {"frames": 2, "labels": {"normal": 0, "coin": 1}, "actions": stops([0, 1]), "children": [
        pulse,
        only(0, button("btn_share", 0, 0, 880, 170, look(False), events=["VazadeShare"])),
        only(1, button("btn_share", 0, 0, 880, 170, look(True), events=["VazadeShare"])),
    ]}


def pulse_symbol():
    """A soft ring that keeps swelling out of the publish button."""
    return {"frames": 90, "children": [
        rect("ring", 0, 0, 880, 170, stroke=CYAN, line=6, radius=85,
             keys=[{"frame": 0, "scale": 1.0, "alpha": 0.7, "ease": "out"}, {"frame": 60, "scale": 1.12, "alpha": 0},
                   {"frame": 89, "alpha": 0}]),
    ]}


def action_button(name, field, label, x, y, w, h, event, fill, ink, edge):
    up = [rect(name + "_bg", 0, 0, w, h, fill=fill, stroke=edge, line=4, radius=h / 2),
          text(field, label, 0, 0, w - 40, h, 44, color=ink)]
    return button(name, x, y, w, h, up, events=[event])


def share():
    symbols = {"rank": rank_symbol(), "digit": digit_symbol(60), "card": card_symbol(),
               "share_btn": share_button_symbol(), "pulse": pulse_symbol()}
    clear, not_clear = 0, 1
    children = [
        rect("panel_shadow", 540, 766, 1024, 1476, fill=SHADOW, radius=56),
        rect("panel", 540, 750, 1000, 1460, fill=CARD, stroke=CARD_EDGE, radius=48),
        text("head", "作成中のdiz", 540, 80, 800, 70, 40, color=MUTED),
        rect("head_accent", 540, 122, 120, 6, fill=PINK, radius=3),
        text("rank_head", "テストプレイのベストランク", 540, 170, 800, 60, 32, color=MUTED),
        {"type": "clip", "name": "rank_mc", "symbol": "rank", "x": 540, "y": 340},
        only(clear, text("ready_txt", "公開の準備ができました！", 540, 510, 900, 70, 44, color=CYAN)),
        only(not_clear, rect("notice_bg", 540, 600, 900, 210, fill="#FF4FA31A", stroke=PINK, line=4, radius=32)),
        only(not_clear, text("notice_txt1", "テストプレイでランクA以上を取ると", 540, 565, 860, 60, 40)),
        only(not_clear, text("notice_txt2", "このdizを公開できます", 540, 635, 860, 60, 40, color=PINK)),
        # One card in both states: it only moves, so its title and digits stay as set.
        {"type": "clip", "name": "card_mc", "symbol": "card", "x": 0, "y": CARD_TOP["share_clear"],
         "keys": [{"frame": clear, "y": CARD_TOP["share_clear"]}, {"frame": not_clear, "y": CARD_TOP["share_not_clear"]}]},
        only(clear, {"type": "clip", "name": "share_btn_ok_mc", "symbol": "share_btn", "x": 540, "y": 935}),
        action_button("btn_testplay", "txt_testplay", "テストプレイ", 295, 1150, 450, 150, "TestPlayStart",
                      DARK_BUTTON, TEXT, "#FFFFFF40"),
        action_button("btn_edit", "txt_edit", "編集する", 785, 1150, 450, 150, "VazadeEdit",
                      DARK_BUTTON, TEXT, "#FFFFFF40"),
        action_button("btn_delete", "txt_delete", "削除する", 540, 1340, 560, 120, "VazadeDelete",
                      "#FF4FA314", PINK, PINK + "90"),
    ]
    symbols["root"] = {"frames": 2, "labels": {"share_clear": clear, "share_not_clear": not_clear},
                       "actions": stops([clear, not_clear]), "children": children}
    return movie(1080, 1500, symbols)


if __name__ == "__main__":
    write("share", share())
