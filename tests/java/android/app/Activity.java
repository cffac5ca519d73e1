package android.app;

import android.content.Context;
import android.content.Intent;
import org.packdeck.test.Record;

/** Recording stand-in of an activity; its package name is that of the tests' sample app. */
public class Activity extends Context {
    private final String name = Record.name("activity");

    @Override
    public String getPackageName() {
        Record.call("Activity.getPackageName", name + ".getPackageName()");
        return "com.example.app";
    }

    @Override
    public void startActivity(Intent intent) {
        Record.call("Activity.startActivity", name + ".startActivity(" + intent + ")");
    }

    @Override
    public String toString() {
        return name;
    }
}
