#!/usr/bin/env python3
"""Writes the widget movies of the dialogs, toasts, error banner, sign-in button, header,
footer and chart viewer footer (Resources/ui/<name>/<name>.lwf, the format of MOVIE_FORMAT.md).

The layouts are for the 1080 x 1920 design screen. Run it after changing a layout and commit the
movies it writes:  python3 Resources/ui/make_widget_movies.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The palette the loading movies use.
CARD = "#131829FA"
CARD_EDGE = "#3FE0FF48"
SHADOW = "#00000070"
CYAN = "#3FE0FF"
CYAN_DOWN = "#2BB5D1"
PINK = "#FF4FA3"
INK = "#0B1020"
TEXT = "#E6EAF5"
MUTED = "#8C97B3"
DARK_BUTTON = "#242A3D"
DARK_BUTTON_DOWN = "#1A1F2E"
BAR = "#0E1322F2"


def rect(name, x, y, w, h, fill=None, stroke=None, line=4, radius=0, anchor=(0.5, 0.5), **extra):
    r = {"type": "rect", "name": name, "x": x, "y": y, "width": w, "height": h, "anchor": list(anchor)}
    if fill:
        r["fill"] = fill
    if stroke:
        r["stroke"] = stroke
        r["lineWidth"] = line
    if radius:
        r["radius"] = radius
    r.update(extra)
    return r


def text(name, value, x, y, w, h, size, color=TEXT, align="center", valign="center", wrap=False, **extra):
    t = {"type": "text", "name": name, "text": value, "size": size, "textColor": color, "align": align,
         "valign": valign, "width": w, "height": h, "anchor": [0.5, 0.5], "x": x, "y": y}
    if wrap:
        t["wrap"] = True
    t.update(extra)
    return t


def pressed(items):
    """The same appearance, a little smaller and darker: the look while a finger holds it."""
    out = []
    for item in items:
        item = dict(item)
        item["scale"] = 0.95
        for key in ("fill", "textColor"):
            if key in item and len(item[key]) == 7:
                item[key] = darker(item[key])
        out.append(item)
    return out


def darker(colour):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % (int(r * 0.72), int(g * 0.72), int(b * 0.72))


def button(name, x, y, w, h, up, events=None, **extra):
    b = {"type": "button", "name": name, "x": x, "y": y, "width": w, "height": h, "anchor": [0.5, 0.5],
         "up": up, "down": pressed(up)}
    if events:
        b["onRelease"] = [{"do": "event", "name": e} for e in events]
    b.update(extra)
    return b


def pill_button(name, field, label, x, y, w, h, primary, events=None, **extra):
    fill = CYAN if primary else DARK_BUTTON
    ink = INK if primary else TEXT
    up = [rect(name + "_bg", 0, 0, w, h, fill=fill, stroke=None if primary else "#FFFFFF40", radius=h / 2),
          text(field, label, 0, 0, w - 40, h, 44, color=ink)]
    return button(name, x, y, w, h, up, events, **extra)


def stops(frames):
    return [{"frame": f, "do": "stop"} for f in frames]


def movie(width, height, symbols):
    return {"format": "quilmora-movie", "stage": {"width": width, "height": height}, "frameRate": 60,
            "root": "root", "symbols": symbols}


# Dialog: three panel sizes (root labels), one button row clip with the one- and two-button layouts.
def popup():
    sizes = [("native_popup_s", 620), ("native_popup_m", 900), ("native_popup_l", 1360)]
    labels, children = {}, []
    title_keys, message_keys, buttons_keys, accent_keys = [], [], [], []
    for frame, (label, height) in enumerate(sizes):
        labels[label] = frame
        top = 960 - height / 2
        children.append(rect("panel_shadow", 540, 976, 904, height + 24, fill=SHADOW, radius=64,
                             **{"from": frame, "to": frame}))
        children.append(rect("panel", 540, 960, 880, height, fill=CARD, stroke=CARD_EDGE, radius=56,
                             **{"from": frame, "to": frame}))
        title_keys.append({"frame": frame, "y": top + 76})
        accent_keys.append({"frame": frame, "y": top + 130})
        message_keys.append({"frame": frame, "y": top + 150 + (height - 330) / 2})
        buttons_keys.append({"frame": frame, "y": top + height - 100})
    children += [
        rect("title_accent", 540, 0, 220, 8, fill=PINK, radius=4, keys=accent_keys),
        text("txt_popup_title", "", 540, 0, 780, 70, 44, keys=title_keys),
        # As tall as the largest panel's message area; the text is centred in it.
        text("txt_popup", "", 540, 0, 800, 1040, 36, wrap=True, keys=message_keys),
        {"type": "clip", "name": "popup_btn_mc", "symbol": "buttons", "x": 540, "y": 0, "keys": buttons_keys},
    ]
    buttons = {
        "frames": 2, "labels": {"btn1": 0, "btn2": 1}, "actions": stops([0, 1]),
        "children": [
            pill_button("btn1_ok", "txt_btn1_ok", "OK", 0, 0, 560, 124, True, **{"from": 0, "to": 0}),
            pill_button("btn_cancel", "txt_btn2_cancel", "キャンセル", -200, 0, 360, 124, False,
                        **{"from": 1, "to": 1}),
            pill_button("btn2_ok", "txt_btn2_ok", "OK", 200, 0, 360, 124, True, **{"from": 1, "to": 1}),
        ]}
    return movie(1080, 1920, {"root": {"frames": 3, "labels": labels, "actions": stops([0, 1, 2]),
                                       "children": children},
                              "buttons": buttons})


# Toast: a pill that rises in, stays about two seconds and fades out, then fires "ToastEnd".
def toast():
    rise = [{"frame": 0, "y": 1560, "alpha": 0, "ease": "out"}, {"frame": 14, "y": 1520, "alpha": 1},
            {"frame": 150, "alpha": 1, "ease": "in"}, {"frame": 170, "alpha": 0}]
    body = {"frames": 1, "children": [
        rect("toast_shadow", 0, 10, 900, 150, fill="#00000060", radius=75),
        rect("toast_bg", 0, 0, 880, 140, fill="#1B2238F5", stroke=CARD_EDGE, radius=70),
        rect("toast_dot", -380, 0, 56, 56, fill=CYAN, radius=28),
        text("toast_mark", "♪", -380, 2, 56, 56, 34, color=INK),
        text("txt_message", "", 40, 0, 700, 120, 36, wrap=True),
    ]}
    root = {"frames": 171, "labels": {"disp": 0},
            "actions": [{"frame": 170, "do": "event", "name": "ToastEnd"}, {"frame": 170, "do": "stop"}],
            "children": [{"type": "clip", "name": "toast_mc", "symbol": "body", "x": 540, "y": 1520,
                          "keys": rise}]}
    return movie(1080, 1920, {"root": root, "body": body})


# Error banner: a card in the middle of the content area with a warning mark and the message.
def error():
    pulse = {"frames": 90, "children": [
        rect("ring", 0, 0, 200, 200, stroke=PINK, line=5, radius=100,
             keys=[{"frame": 0, "scale": 0.9, "alpha": 0.8, "ease": "out"}, {"frame": 89, "scale": 1.35, "alpha": 0}]),
    ]}
    root = {"frames": 1, "children": [
        rect("veil", 0, 0, 1080, 1920, fill="#070A14B0", anchor=(0, 0)),
        rect("card_shadow", 540, 976, 884, 604, fill=SHADOW, radius=60),
        rect("card", 540, 960, 860, 580, fill=CARD, stroke="#FF4FA350", radius=52),
        {"type": "clip", "name": "mark_pulse_mc", "symbol": "pulse", "x": 540, "y": 820},
        rect("mark", 540, 820, 176, 176, fill=PINK, radius=88),
        rect("mark_bar", 540, 800, 22, 78, fill="#FFFFFF", radius=11),
        rect("mark_dot", 540, 866, 24, 24, fill="#FFFFFF", radius=12),
        text("txt_msg", "", 540, 1010, 800, 130, 36, wrap=True),
        rect("hint_line", 540, 1100, 560, 2, fill="#FFFFFF18"),
        text("hint", "戻るボタンで前の画面に戻れます", 540, 1150, 760, 60, 30, color=MUTED),
    ]}
    return movie(1080, 1920, {"root": root, "pulse": pulse})


# Sign-in widget for the title screen: one clip with the signed-out and signed-in faces.
def google():
    g_badge = [rect("g_disc", -230, 0, 84, 84, fill="#FFFFFF", radius=42),
               text("g_letter", "G", -230, 2, 84, 84, 52, color="#4285F4")]
    login_up = [rect("login_bg", 0, 0, 620, 128, fill="#2A3350", stroke="#FFFFFF50", radius=64)] + g_badge + [
        text("login_txt", "Google でログイン", 40, 0, 440, 128, 42)]
    logout_up = [rect("logout_bg", 0, 0, 620, 128, fill="#1A1F2E", stroke="#3FE0FF70", radius=64)] + g_badge + [
        text("logout_txt", "ログアウト", 40, 0, 440, 128, 42, color=CYAN)]
    face = {"frames": 2, "labels": {"google_login": 0, "google_logout": 1}, "actions": stops([0, 1]),
            "children": [
                button("btn_googleplus_login", 0, 0, 620, 128, login_up, **{"from": 0, "to": 0}),
                text("state_out", "Google Play ゲームでデータを引き継げます", 0, 110, 900, 50, 28, color=MUTED,
                     **{"from": 0, "to": 0}),
                button("btn_googleplus_logout", 0, 0, 620, 128, logout_up, **{"from": 1, "to": 1}),
                text("state_in", "Google Play ゲームにログイン中", 0, 110, 900, 50, 28, color=MUTED,
                     **{"from": 1, "to": 1}),
            ]}
    root = {"frames": 1, "children": [{"type": "clip", "name": "googleplus_mc", "symbol": "face",
                                        "x": 540, "y": 1690}]}
    return movie(1080, 1920, {"root": root, "face": face})


def chevron(name, x, y, colour):
    return [rect(name + "_a", x, y - 14, 44, 14, fill=colour, radius=7, rotation=-45),
            rect(name + "_b", x, y + 14, 44, 14, fill=colour, radius=7, rotation=45)]


# Header: the top bar with the back button, the title, the player's name and the coin balance.
def header():
    back_up = [rect("back_bg", 0, 0, 112, 112, fill="#1F2740", stroke="#FFFFFF30", radius=56)] + chevron(
        "back_arrow", -4, 0, TEXT)
    back = {"frames": 2, "labels": {"backbtn_exist": 0, "backbtn_none": 1}, "actions": stops([0, 1]),
            "children": [button("btn_back", 0, 0, 132, 132, back_up, events=["onBack"], **{"from": 0, "to": 0})]}
    coin = {"frames": 1, "children": [
        rect("coin_bg", 0, 0, 260, 84, fill="#1F2740", stroke="#FFD24A60", radius=42),
        rect("coin_disc", -90, 0, 56, 56, fill="#FFD24A", radius=28),
        rect("coin_inner", -90, 0, 36, 36, stroke="#B88A10", line=4, radius=18),
        text("txt_coin", "0", 30, 0, 170, 84, 40, color="#FFE9A8", align="right"),
    ]}
    root = {"frames": 1, "children": [
        rect("bar", 0, 0, 1080, 200, fill=BAR, anchor=(0, 0)),
        rect("bar_glow", 0, 196, 1080, 4, fill="#3FE0FF60", anchor=(0, 0)),
        rect("title_accent", 540, 124, 120, 6, fill=PINK, radius=3),
        text("txt_title", "", 540, 72, 600, 80, 48),
        text("txt_nickname", "", 540, 162, 560, 50, 30, color=MUTED),
        {"type": "clip", "name": "backbtn_mc", "symbol": "back", "x": 92, "y": 100},
        {"type": "clip", "name": "coin_mc", "symbol": "coin", "x": 920, "y": 100},
    ]}
    return movie(1080, 200, {"root": root, "back": back, "coin": coin})


# Footer: four tabs; the root label names the selected one (a lit pill slides under it).
def footer():
    tabs = [("btn_play", "♪", "プレイ", 135), ("btn_fav", "★", "お気に入り", 405),
            ("btn_edit", "＋", "つくる", 675), ("btn_setting", "≡", "設定", 945)]
    labels = {"non": 0, "play": 1, "favorite": 2, "edit": 3, "setting": 4}
    lit_keys = [{"frame": 0, "visible": False}] + [
        {"frame": f, "visible": True, "x": tabs[f - 1][3]} for f in range(1, 5)]
    children = [
        rect("bar", 0, 0, 1080, 200, fill=BAR, anchor=(0, 0)),
        rect("bar_glow", 0, 0, 1080, 4, fill="#3FE0FF60", anchor=(0, 0)),
        rect("lit", 135, 96, 230, 164, fill="#3FE0FF22", stroke="#3FE0FF80", radius=36, keys=lit_keys),
        rect("lit_bar", 135, 12, 120, 8, fill=CYAN, radius=4, keys=lit_keys),
    ]
    for name, icon, label, x in tabs:
        up = [rect(name + "_hit", 0, 0, 250, 180, fill="#FFFFFF00", radius=36),
              text(name + "_icon", icon, 0, -26, 120, 80, 60, color=TEXT),
              text(name + "_txt", label, 0, 50, 250, 50, 30, color=MUTED)]
        children.append(button(name, x, 100, 250, 180, up))
    badge = {"frames": 2, "labels": {"none": 0, "disp": 1}, "actions": stops([0, 1]),
             "children": [
                 rect("badge", 0, 0, 44, 44, fill=PINK, stroke="#0E1322", line=4, radius=22, **{"from": 1, "to": 1}),
                 text("badge_mark", "!", 0, 1, 44, 44, 30, color="#FFFFFF", **{"from": 1, "to": 1}),
             ]}
    children.append({"type": "clip", "name": "update_icon_mc", "symbol": "badge", "x": 1000, "y": 44})
    root = {"frames": 5, "labels": labels, "actions": stops(range(5)), "children": children}
    return movie(1080, 200, {"root": root, "badge": badge})


# The chart viewer's footer: back alone ("back"), or back and play ("back_play"); the play button
# is plain ("normal") or shows what a play costs ("coin", text field txt_coin).
def viewer_footer():
    back_keys = [{"frame": 0, "x": 540}, {"frame": 1, "x": 290}]
    children = [
        rect("bar", 0, 0, 1080, 200, fill=BAR, anchor=(0, 0)),
        rect("bar_glow", 0, 0, 1080, 4, fill="#3FE0FF60", anchor=(0, 0)),
        pill_button("btn_back", "txt_back", "もどる", 540, 104, 420, 128, False, events=["onBack"], keys=back_keys),
        {"type": "clip", "name": "mc_play", "symbol": "play", "x": 770, "y": 104, "from": 1, "to": 1},
    ]
    root = {"frames": 2, "labels": {"back": 0, "back_play": 1}, "actions": stops([0, 1]), "children": children}
    coin_face = [rect("play_bg", 0, 0, 460, 128, fill=PINK, radius=64),
                 text("txt_play", "プレイ", -70, 0, 220, 128, 48, color="#FFFFFF")]
    play = {"frames": 2, "labels": {"normal": 0, "coin": 1}, "actions": stops([0, 1]), "children": [
        button("btn_play", 0, 0, 460, 128, [rect("play_bg", 0, 0, 460, 128, fill=PINK, radius=64),
                                            text("txt_play", "プレイ", 0, 0, 400, 128, 48, color="#FFFFFF")],
               events=["onPlay"], **{"from": 0, "to": 0}),
        button("btn_play", 0, 0, 460, 128, coin_face, events=["onPlay"], **{"from": 1, "to": 1}),
        rect("coin_well", 110, 0, 190, 84, fill="#00000038", radius=42, **{"from": 1, "to": 1}),
        rect("coin_disc", 52, 0, 52, 52, fill="#FFD24A", radius=26, **{"from": 1, "to": 1}),
        rect("coin_inner", 52, 0, 32, 32, stroke="#B88A10", line=4, radius=16, **{"from": 1, "to": 1}),
        text("txt_coin", "0", 140, 0, 110, 84, 44, color="#FFE9A8", align="left", **{"from": 1, "to": 1}),
    ]}
    return movie(1080, 200, {"root": root, "play": play})


def write(name, data):
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".lwf"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    for name, make in [("popup", popup), ("toast", toast), ("error", error), ("google", google),
                       ("header", header), ("footer", footer), ("viewer_footer", viewer_footer)]:
        write(name, make())
