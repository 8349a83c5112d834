package com.vendrel.gamekit.plugin.sns;

import qmtest.Calls;

public class SNSShare {
    public static String getPicturePath() { Calls.add("getPicturePath"); return "/sdcard/写真"; }
    public static void share(String a, String b, String c, String d) {
        Calls.add("share " + a + "|" + b + "|" + c + "|" + d);
    }
    public static native void showCallBack();
    public static native void shareCallBack();
}
