package android.net;

/** Stand-in of an address: its text. */
public final class Uri {
    private final String text;

    public Uri(String text) {
        this.text = text;
    }

    @Override
    public String toString() {
        return text;
    }
}
