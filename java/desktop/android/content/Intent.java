package android.content;

import android.net.Uri;
import java.util.HashMap;
import java.util.Map;

/** The desktop device's intent: what the app sets on it, read back by the desktop's activity. */
public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 1;

    private String action;
    private String type;
    private Uri data;
    private int flags;
    private final Map<String, String> extras = new HashMap<>();
    private Intent target;
    private CharSequence title;

    public Intent() {}

    public Intent(String action) {
        this.action = action;
    }

    public Intent setAction(String action) {
        this.action = action;
        return this;
    }

    public Intent setType(String type) {
        this.type = type;
        return this;
    }

    public Intent setDataAndType(Uri data, String type) {
        this.data = data;
        this.type = type;
        return this;
    }

    public Intent addFlags(int flags) {
        this.flags |= flags;
        return this;
    }

    public Intent putExtra(String name, String value) {
        extras.put(name, value);
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent(ACTION_CHOOSER);
        chooser.target = target;
        chooser.title = title;
        return chooser;
    }

    public String getAction() {
        return action;
    }

    public String getType() {
        return type;
    }

    public Uri getData() {
        return data;
    }

    public int getFlags() {
        return flags;
    }

    public String getStringExtra(String name) {
        return extras.get(name);
    }

    /** The chooser's target intent (the desktop's activity reads it). */
    public Intent getTarget() {
        return target;
    }

    public CharSequence getTitle() {
        return title;
    }
}
