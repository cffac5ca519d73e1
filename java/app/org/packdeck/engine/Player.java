package org.packdeck.engine;

import android.app.Activity;

/** The engine's activity: the one that runs the app makes itself the current activity. */
public class Player extends Activity {
    public static Activity currentActivity;

    public Player() {
        currentActivity = this;
    }
}
