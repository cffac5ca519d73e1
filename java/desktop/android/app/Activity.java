package android.app;

import android.content.Context;
import android.content.Intent;
import org.packdeck.desktop.Device;

/**
 * The desktop device's activity. A started chooser hands its text to the desktop's share, a
 * started view of a file to the desktop's opener; any other intent finds no activity.
 */
public class Activity extends Context {
    @Override
    public String getPackageName() {
        return Device.packageName();
    }

    @Override
    public void startActivity(Intent intent) {
        if (Intent.ACTION_CHOOSER.equals(intent.getAction())) {
            Intent target = intent.getTarget();
            String text = target == null ? null : target.getStringExtra(Intent.EXTRA_TEXT);
            if (target == null || !Intent.ACTION_SEND.equals(target.getAction()) || text == null)
                throw new IllegalStateException("ActivityNotFoundException: no activity handles this intent");
            Device.share(text, String.valueOf(intent.getTitle()));
            return;
        }
        if (Intent.ACTION_VIEW.equals(intent.getAction()) && intent.getData() != null) {
            Device.openContent(intent.getData().getPath());
            return;
        }
        throw new IllegalStateException("ActivityNotFoundException: no activity handles " + intent.getAction());
    }
}
