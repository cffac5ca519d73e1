package android.net;

/** The desktop device's address of a file handed out by a provider. */
public final class Uri {
    private final String authority;
    private final String path;

    public Uri(String authority, String path) {
        this.authority = authority;
        this.path = path;
    }

    public String getAuthority() {
        return authority;
    }

    public String getPath() {
        return path;
    }

    @Override
    public String toString() {
        return "content://" + authority + path;
    }
}
