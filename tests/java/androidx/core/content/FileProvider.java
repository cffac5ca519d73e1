package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;
import org.packdeck.test.Record;

/** Recording stand-in of the file provider. */
public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        Record.call("FileProvider.getUriForFile",
                "FileProvider.getUriForFile(" + context + ", " + authority + ", " + file.getPath() + ")");
        return new Uri("content://" + authority + "/files/" + file.getName());
    }
}
