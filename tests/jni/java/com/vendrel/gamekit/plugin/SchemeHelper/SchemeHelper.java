package com.vendrel.gamekit.plugin.SchemeHelper;

public class SchemeHelper {
    public static native void setScheme(String json);
}
