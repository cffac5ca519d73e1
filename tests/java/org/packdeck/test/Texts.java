package org.packdeck.test;

/** Strings as Java sees them, for the bridge's conversions. */
public final class Texts {
    private Texts() {}

    /** The code points of `s`, as "U+0645 U+1F600". */
    public static String codePoints(String s) {
        StringBuilder out = new StringBuilder();
        s.codePoints().forEach(c -> out.append(out.length() == 0 ? "" : " ").append(String.format("U+%04X", c)));
        return out.toString();
    }

    public static String echo(String s) {
        return s;
    }

    /** Threads alive in the VM, to see that threads the bridge attached are detached again. */
    public static int liveThreads() {
        return Thread.activeCount();
    }
}
