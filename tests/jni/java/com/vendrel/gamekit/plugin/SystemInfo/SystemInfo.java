package com.vendrel.gamekit.plugin.SystemInfo;

import qmtest.Calls;

public class SystemInfo {
    public static void openStore() { Calls.add("openStore"); }
    public static String getAppVersion() { Calls.add("getAppVersion"); return "2.4.1"; }
    public static String getAppVersionName() { Calls.add("getAppVersionName"); return "2.4.1 春の版"; }
    public static String getLocation() { Calls.add("getLocation"); return "ja_JP"; }
    public static String getOS() { Calls.add("getOS"); return "Android 13"; }
    public static String getDevice() { Calls.add("getDevice"); return "Pixel 7 🎵"; }
    public static int getAPILevel() { Calls.add("getAPILevel"); return 33; }
    public static void closeKeyBoard() { Calls.add("closeKeyBoard"); }
    public static void deviceMute(boolean mute) { Calls.add("deviceMute " + mute); }
}
