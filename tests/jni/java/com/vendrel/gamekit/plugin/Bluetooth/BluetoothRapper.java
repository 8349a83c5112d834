package com.vendrel.gamekit.plugin.Bluetooth;

import qmtest.Calls;

public class BluetoothRapper {
    public static void startDiscoverable() { Calls.add("startDiscoverable"); }
    public static void searchServer() { Calls.add("searchServer"); }
    public static void connect(String address) { Calls.add("connect " + address); }
    public static void sendMessage(String text) { Calls.add("sendMessage " + text); }
    public static void cancelDiscovery() { Calls.add("cancelDiscovery"); }
    public static void cancel() { Calls.add("cancel"); }
    public static native void onStartServer();
    public static native void onDeviceFound(String name, String address);
    public static native void onFinishSerch();
}
