package com.vendrel.gamekit.plugin.ViewContext;

import qmtest.Calls;

public class ViewContext {
    // Rebuilds (answers true) only when the game view comes to the front.
    public static boolean setGameViewFront(boolean game) { Calls.add("setGameViewFront " + game); return game; }
    public static void setIsUseVide(boolean use) { Calls.add("setIsUseVide " + use); }
    public static native void onCreate();
    public static native boolean isTitle();
}
