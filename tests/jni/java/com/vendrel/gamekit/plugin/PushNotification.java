package com.vendrel.gamekit.plugin;

import qmtest.Calls;

// Has no checkPlayServices: the native side must answer false without a pending exception.
public class PushNotification {
    public static String getRegistrationId() { Calls.add("getRegistrationId"); return "tok-トークン-1"; }
    public static native void sendRegistrationIdToServer();
}
