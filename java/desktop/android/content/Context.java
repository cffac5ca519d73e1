package android.content;

/** The desktop device's context: the package name, and activities started through the device. */
public abstract class Context {
    public abstract String getPackageName();

    public abstract void startActivity(Intent intent);
}
