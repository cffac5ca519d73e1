package org.packdeck.desktop;

/** What the desktop device's Java side hands on to the program (natives registered by it). */
public final class Device {
    private Device() {}

    public static native String packageName();

    public static native void openContent(String path);

    public static native void share(String text, String title);
}
