package com.vendrel.gamekit.plugin;

import qmtest.Calls;

public class SmartBeatHelper {
    public static void enableLogCat() { Calls.add("enableLogCat"); }
    public static void setUserId(String id) { Calls.add("setUserId " + id); }
    public static void addExtraData(String key, String value) { Calls.add("addExtraData " + key + "=" + value); }
    public static void leaveBreadcrumb(String text) { Calls.add("leaveBreadcrumb " + text); }
    public static native String getApiKey();
}
