package com.vendrel.gamekit.plugin.font;

import android.graphics.Bitmap;
import qmtest.Calls;

public class FontTexture {
    // A width-by-height RGBA picture whose pixel (x, y) is (x, y, align, 255), rows padded by 8
    // bytes; the font name "A8" answers a one-byte-a-pixel bitmap, an empty text no bitmap.
    public static Bitmap makeTexture(String text, int align, String font, float size, int width, int height) {
        Calls.add("makeTexture " + text + "|" + align + "|" + font + "|" + size + "|" + width + "|" + height);
        if (text.isEmpty()) return null;
        int format = font.equals("A8") ? 8 : 1;
        Bitmap b = new Bitmap(width, height, width * 4 + 8, format);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int at = y * b.stride + x * 4;
                b.pixels[at] = (byte) x;
                b.pixels[at + 1] = (byte) y;
                b.pixels[at + 2] = (byte) align;
                b.pixels[at + 3] = (byte) 255;
            }
        }
        return b;
    }

    // Ten pixels a character by the size; an empty text answers a broken one-number array.
    public static int[] sizeWithFont(String text, String font, float size) {
        Calls.add("sizeWithFont " + text + "|" + font + "|" + size);
        if (text.isEmpty()) return new int[] {1};
        return new int[] {text.codePointCount(0, text.length()) * 10, (int) size};
    }
}
