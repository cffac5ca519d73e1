package org.packdeck.test;

import java.util.ArrayList;
import java.util.List;

/**
 * What the recording stand-ins of the Android classes were asked, one line a call, in order;
 * and the call that is to throw (a name such as "Intent.setType"), to try the bridge's failures.
 */
public final class Record {
    private static final List<String> lines = new ArrayList<>();
    private static String refuse = "";
    private static final java.util.Map<String, Integer> counts = new java.util.HashMap<>();

    private Record() {}

    /** Records one call of `method` (as "Class.name"); throws when that call is to be refused. */
    public static synchronized void call(String method, String line) {
        if (method.equals(refuse)) {
            lines.add(method + "(refused)");
            throw new IllegalStateException("refused: " + method);
        }
        lines.add(line);
    }

    /** A name for a new object of the stand-ins, counted by kind: "activity#1", "intent#2"... */
    public static synchronized String name(String kind) {
        int n = counts.merge(kind, 1, Integer::sum);
        return kind + "#" + n;
    }

    /** Starts afresh: no lines, nothing refused, names counted from 1. */
    public static synchronized void reset() {
        lines.clear();
        refuse = "";
        counts.clear();
    }

    public static synchronized void refuse(String method) {
        refuse = method;
    }

    /** The lines so far, one a line, and starts afresh. */
    public static synchronized String take() {
        String out = String.join("\n", lines);
        lines.clear();
        return out;
    }
}
