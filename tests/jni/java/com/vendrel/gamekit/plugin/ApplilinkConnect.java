package com.vendrel.gamekit.plugin;

import qmtest.Calls;

public class ApplilinkConnect {
    public static void initialize(boolean a, boolean b, String uid) { Calls.add("initialize " + a + " " + b + " " + uid); }
    public static void setUserID(String uid) { Calls.add("setUserID " + uid); }
    public static boolean isInitialize() { return true; }
    public static boolean isWaitReward() { return false; }
    public static boolean isWaitRecommend() { return true; }
    public static int unReadCount() { return 7; }
    public static boolean is_openRewardAppliView() { return true; }
    public static boolean is_rewardAllInstall() { return false; }
    public static boolean is_openRecommendAppliView() { return true; }
    public static void openRewardAppliView(String p) { Calls.add("openRewardAppliView " + p); }
    public static void openRecommendAppliView(String p) { Calls.add("openRecommendAppliView " + p); }
    public static void openInterstitial(String p) { Calls.add("openInterstitial " + p); }
    public static void closeInterstitial() { Calls.add("closeInterstitial"); }
    public static void openAdArea(String p, int w, int h) { Calls.add("openAdArea " + p + " " + w + "x" + h); }
    public static void closeAdArea() { Calls.add("closeAdArea"); }
    public static void showOwnAd(String a, String b, String c) { Calls.add("showOwnAd " + a + "|" + b + "|" + c); }
    public static void touchOwnAd(String a, String b, String c) { Calls.add("touchOwnAd " + a + "|" + b + "|" + c); }
    // Throws for "boom": the native side must clear the exception and carry on.
    public static void postAnalysisData(String text) {
        Calls.add("postAnalysisData " + text);
        if (text.equals("boom")) throw new IllegalStateException("analysis refused");
    }
    public static native void onRecommendClose();
}
