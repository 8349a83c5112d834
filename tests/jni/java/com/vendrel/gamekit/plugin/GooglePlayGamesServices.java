package com.vendrel.gamekit.plugin;

import qmtest.Calls;

// The shell's Play Games client as the test needs it: records each call, keeps one saved game in
// memory and answers from a thread of its own, as the client's callbacks arrive.
public class GooglePlayGamesServices {
    public static native void nativeInitGPGS();
    public static native void nativeOnActivityCreated();
    public static native void nativeOnActivityDestroyed();
    public static native void nativeOnActivityPaused();
    public static native void nativeOnActivityResumed();
    public static native void nativeOnActivitySaveInstanceState();
    public static native void nativeOnActivityStarted();
    public static native void nativeOnActivityStopped();
    public static native void nativeOnActivityResult(int requestCode, int resultCode);
    public static native void nativeOnAuthActionStarted(int operation);
    public static native void nativeOnAuthActionFinished(int operation, int status);
    public static native void nativeOnResult(int request, int status, String json);

    static boolean authorized = false;
    static String contents = "";
    static int version = 1;
    // The next open answers a conflict with a version changed later.
    public static boolean conflictNext = false;

    static void later(Runnable r) {
        Thread t = new Thread(r);
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    static String snapshot(String name, int v, long modified) {
        return "{\"name\": " + quote(name) + ", \"version\": \"v" + v + "\", \"valid\": true, \"modified_ms\": "
            + modified + ", \"description\": \"d\"}";
    }

    // The connection dropped (the activity went away), as the client loses it.
    public static void disconnect() {
        authorized = false;
    }

    public static boolean isAuthorized() {
        return authorized;
    }

    public static void startSilentSignIn() {
        Calls.add("startSilentSignIn");
    }

    public static void startAuthorizationUI() {
        Calls.add("startAuthorizationUI");
        later(() -> {
            nativeOnAuthActionStarted(0);
            authorized = true;
            nativeOnAuthActionFinished(0, 1);
        });
    }

    public static void signOut() {
        Calls.add("signOut");
        later(() -> {
            nativeOnAuthActionStarted(1);
            authorized = false;
            nativeOnAuthActionFinished(1, -3);
        });
    }

    public static void showAllAchievementsUI(int request) {
        Calls.add("showAllAchievementsUI");
        later(() -> nativeOnResult(request, 1, "null"));
    }

    public static void unlockAchievement(String id) {
        Calls.add("unlockAchievement " + id);
    }

    public static void incrementAchievement(String id, int steps) {
        Calls.add("incrementAchievement " + id + " " + steps);
    }

    public static void fetchAchievement(int request, String id) {
        Calls.add("fetchAchievement " + id);
        later(() -> nativeOnResult(request, 1,
            "{\"id\": " + quote(id) + ", \"unlocked\": false, \"steps\": 2, \"total_steps\": 10}"));
    }

    public static void fetchAllAchievements(int request) {
        Calls.add("fetchAllAchievements");
        later(() -> nativeOnResult(request, 1,
            "[{\"id\": \"a1\", \"unlocked\": true, \"steps\": 0, \"total_steps\": 0},"
            + " {\"id\": \"a2\", \"unlocked\": false, \"steps\": 4, \"total_steps\": 10}]"));
    }

    public static void showLeaderboardUI(int request, String id) {
        Calls.add("showLeaderboardUI " + id);
        later(() -> nativeOnResult(request, 1, "null"));
    }

    public static void submitScore(String id, long score) {
        Calls.add("submitScore " + id + " " + score);
    }

    public static void openSnapshot(int request, String name) {
        Calls.add("openSnapshot " + name);
        if (conflictNext) {
            conflictNext = false;
            later(() -> nativeOnResult(request, -100, "{\"snapshot\": " + snapshot(name, version, 1000)
                + ", \"conflicting\": " + snapshot(name, version + 1, 2000) + ", \"conflict_id\": \"c7\"}"));
            return;
        }
        later(() -> nativeOnResult(request, 1, "{\"snapshot\": " + snapshot(name, version, 1000) + "}"));
    }

    public static void resolveConflict(int request, String conflictId, String keep) {
        Calls.add("resolveConflict " + conflictId + " " + keep);
        contents = "kept " + keep;
        later(() -> nativeOnResult(request, 1, "{\"snapshot\": " + snapshot("quilmora", version, 3000) + "}"));
    }

    public static void readSnapshot(int request, String name, String v) {
        Calls.add("readSnapshot " + name + " " + v);
        later(() -> nativeOnResult(request, 1, quote(contents)));
    }

    public static void commitSnapshot(int request, String name, String v, String description, String text) {
        Calls.add("commitSnapshot " + name + "|" + v + "|" + description + "|" + text);
        contents = text;
        later(() -> nativeOnResult(request, 1, "null"));
    }

    public static void showSnapshotSelectUI(int request) {
        Calls.add("showSnapshotSelectUI");
        later(() -> nativeOnResult(request, 1, snapshot("quilmora", version, 1000)));
    }
}
