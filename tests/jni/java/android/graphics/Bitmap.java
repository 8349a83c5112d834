package android.graphics;

// A stand-in for the phone's bitmap: the test's AndroidBitmap_* functions read these fields.
public final class Bitmap {
    public final int width;
    public final int height;
    public final int stride;
    public final int format;
    public final byte[] pixels;

    public Bitmap(int width, int height, int stride, int format) {
        this.width = width;
        this.height = height;
        this.stride = stride;
        this.format = format;
        this.pixels = new byte[stride * height];
    }
}
