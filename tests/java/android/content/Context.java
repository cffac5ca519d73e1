package android.content;

/** Recording stand-in: what the app asks of a context. */
public abstract class Context {
    public abstract String getPackageName();

    public abstract void startActivity(Intent intent);
}
