package com.vendrel.gamekit.plugin;

import qmtest.Calls;

public class CAReword {
    public static void open(String a, String b) { Calls.add("CAReword.open " + a + "|" + b); }
}
