package com.vendrel.gamekit.plugin.Notification;

import qmtest.Calls;

public class SimpleNotificationManager {
    public static void setNotification(String json) { Calls.add("setNotification " + json); }
    public static void removeNotification() { Calls.add("removeNotification"); }
}
