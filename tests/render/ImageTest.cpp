// PNG encoding and decoding, and what bad data does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

using namespace engine;

namespace {

// Builds small RGBA pictures in memory and sends them through the PNG encoder and decoder, both as
// byte buffers and as files. The gradient gives neighbouring pixels different values, so shifted,
// flipped or channel-swapped output would not compare equal. The failure tests damage a valid
// encoding in several ways and check that loading reports false and leaves the image empty.
Image gradient(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Channels are red, green, blue, alpha, four bytes per pixel with the top row first.
            // For gradient(7, 5), pixel (6, 0) becomes 218, 0, 6, 249.
            image.pixels.insert(image.pixels.end(), {uint8_t(x * 255 / width), uint8_t(y * 255 / height),
                                                     uint8_t(x ^ y), uint8_t(255 - x)});
        }
    }
    return image;
}

}  // namespace

TEST(Image, PngRoundTripKeepsEveryPixelAndOrientation) {
    const Image original = gradient(7, 5);  // odd sizes: no row padding can hide
    const std::vector<uint8_t> png = original.encodePNG();
    ASSERT_FALSE(png.empty());
    Image decoded;
    ASSERT_TRUE(decoded.loadPNG(png));
    EXPECT_EQ(decoded.width, 7);
    EXPECT_EQ(decoded.height, 5);
    EXPECT_EQ(decoded.pixels, original.pixels);
    EXPECT_EQ(decoded.pixelRGBA(6, 0), original.pixelRGBA(6, 0));
    EXPECT_EQ(decoded.pixelRGBA(7, 0), 0u);  // outside

    const std::string path = testing::TempDir() + "image_round_trip.png";
    ASSERT_TRUE(original.savePNG(path));
    Image fromFile;
    ASSERT_TRUE(fromFile.loadFile(path));
    EXPECT_EQ(fromFile.pixels, original.pixels);
}

TEST(Image, BadDataIsRejectedAndLeavesAnEmptyImage) {
    const std::vector<uint8_t> good = gradient(16, 16).encodePNG();
    // Guards the slices and the unsigned subtraction below, which need more bytes than they cut
    // off.
    ASSERT_GT(good.size(), 60u);
    std::vector<uint8_t> corrupted = good;
    // The first 40 bytes stay intact, so the signature and header chunk still parse and the
    // failure has to come from later data.
    for (size_t i = 40; i < corrupted.size() - 20; ++i) corrupted[i] ^= 0x5A;
    // A header claiming a picture of 100000 x 100000 pixels: refused before any allocation.
    std::vector<uint8_t> huge(good.begin(), good.begin() + 33);
    // PNG stores width at byte 16 and height at byte 20, most significant byte first: 0x000186A0
    // is 100000.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4, 5, 6, 7, 8}},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"truncated data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"corrupted data", corrupted},
        {"huge", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        // Starts with pixels in it, so the empty checks prove that a failed load clears old
        // content.
        Image image = gradient(2, 2);
        EXPECT_FALSE(image.loadPNG(c.data));
        EXPECT_TRUE(image.empty());
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_TRUE(capture.contains("Image:")) << capture.text();
    }
}

TEST(Image, MissingFileAndEmptyImageFail) {
    LogCapture capture;
    Image image;
    EXPECT_FALSE(image.loadFile("no/such/picture.png"));
    EXPECT_TRUE(image.encodePNG().empty());
    EXPECT_FALSE(image.savePNG(testing::TempDir() + "empty.png"));
}
