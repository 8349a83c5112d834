package qmtest;

import java.util.ArrayList;
import java.util.List;

// What the shell's classes received, one line a call, in order; take() hands the lines over.
public final class Calls {
    private static final List<String> lines = new ArrayList<>();

    public static synchronized void add(String line) {
        lines.add(line);
    }

    public static synchronized String take() {
        String all = String.join("\n", lines);
        lines.clear();
        return all;
    }
}
