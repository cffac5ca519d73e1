package android.content;

import android.net.Uri;
import org.packdeck.test.Record;

/** Recording stand-in of an intent: every call the app makes on it, with its arguments. */
public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 1;

    private final String name = Record.name("intent");

    public Intent() {
        Record.call("Intent.new", "new " + name + "()");
    }

    public Intent(String action) {
        Record.call("Intent.new", "new " + name + "(" + action + ")");
    }

    public Intent setAction(String action) {
        Record.call("Intent.setAction", name + ".setAction(" + action + ")");
        return this;
    }

    public Intent setType(String type) {
        Record.call("Intent.setType", name + ".setType(" + type + ")");
        return this;
    }

    public Intent setDataAndType(Uri data, String type) {
        Record.call("Intent.setDataAndType", name + ".setDataAndType(" + data + ", " + type + ")");
        return this;
    }

    public Intent addFlags(int flags) {
        Record.call("Intent.addFlags", name + ".addFlags(" + flags + ")");
        return this;
    }

    public Intent putExtra(String key, String value) {
        Record.call("Intent.putExtra", name + ".putExtra(" + key + ", " + value + ")");
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent(target, title);
        Record.call("Intent.createChooser", "Intent.createChooser(" + target + ", " + title + ") = " + chooser);
        return chooser;
    }

    private Intent(Intent target, CharSequence title) {}

    @Override
    public String toString() {
        return name;
    }
}
