package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;

/** The desktop device's file provider: the address names the file itself. */
public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        return new Uri(authority, file.getAbsolutePath());
    }
}
