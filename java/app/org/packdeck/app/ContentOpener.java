package org.packdeck.app;

import android.content.Context;
import android.content.Intent;
import android.net.Uri;
import androidx.core.content.FileProvider;
import java.io.File;

/**
 * Opens a file of the app's private storage with the application registered for its type (for
 * an add-on package, the game). The file stays where it is: the receiving application gets read
 * access to it through the app's file provider, for this one intent.
 */
public final class ContentOpener {
    private ContentOpener() {}

    public static void OpenContent(Context context, String path) {
        File file = new File(path);
        Uri uri = FileProvider.getUriForFile(context, context.getPackageName() + ".fileprovider", file);
        Intent intent = new Intent(Intent.ACTION_VIEW);
        intent.setDataAndType(uri, typeOf(file.getName()));
        intent.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        context.startActivity(intent);
    }

    /** The add-on types by their endings, as the desktop's file types name them. */
    static String typeOf(String name) {
        String lower = name.toLowerCase(java.util.Locale.ROOT);
        if (lower.endsWith(".mcpack")) return "application/x-mcpack";
        if (lower.endsWith(".mcaddon")) return "application/x-mcaddon";
        if (lower.endsWith(".mcworld")) return "application/x-mcworld";
        return "application/octet-stream";
    }
}
