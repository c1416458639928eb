// The PNG resources decoded, scaled, premultiplied and drawn.
#include <gtest/gtest.h>

#include <vector>

#include "gui/images/BitmapScaling.h"
#include "gui/images/GdiPlusSession.h"
#include "gui/images/PngElastic.h"
#include "gui/images/PngResource.h"
#include "gui/images/PremultiplyAlpha.h"
#include "platform/Gdi.h"
#include "resources/resource_ids.h"

using corvane::gui::CPngElastic;

namespace {

// The fields follow the byte order of a 32-bit BI_RGB pixel in memory, so a vector of these can be
// copied straight into a DIB section and filled by GetDIBits. Reordering them would swap colours
// without any compile error. Initialisers therefore run blue, green, red, alpha: {0, 100, 255,
// 128} is red 255, green 100, blue 0.
struct Bgra {
    BYTE b, g, r, a;
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// Lets a failed comparison print its pixels. The casts to int matter, since a BYTE would be
// streamed as a character.
std::ostream& operator<<(std::ostream& out, const Bgra& p)
{
    return out << "(r " << int(p.r) << ", g " << int(p.g) << ", b " << int(p.b) << ", a " << int(p.a) << ")";
}

BITMAPINFO TopDown(int width, int height, WORD bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from top to bottom, so pixel (x, y) is at index y *
    // width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 32-bit DIB section holding `pixels` (rows top to bottom).
platform::Bitmap MakeBitmap(int width, int height, const std::vector<Bgra>& pixels, void** bits = nullptr)
{
    BITMAPINFO info = TopDown(width, height, 32);
    void* memory = nullptr;
    platform::Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
    // The copy takes its length from the vector, so `pixels` must not hold more than width *
    // height entries.
    if (memory && !pixels.empty())
        memcpy(memory, pixels.data(), pixels.size() * sizeof(Bgra));
    // Lets a test read the pixels after drawing; the pointer is good only while the returned
    // bitmap lives. It is null if the section could not be created.
    if (bits)
        *bits = memory;
    return bitmap;
}

// Takes the size from the bitmap itself and has GetDIBits convert to 32 bits, top row first, so
// results compare directly with the vectors given to MakeBitmap. The bitmap must not be selected
// into a device context during the call.
std::vector<Bgra> PixelsOf(HBITMAP bitmap)
{
    BITMAP described{};
    GetObjectW(bitmap, sizeof(described), &described);
    const int height = described.bmHeight < 0 ? -described.bmHeight : described.bmHeight;
    std::vector<Bgra> pixels(static_cast<size_t>(described.bmWidth) * height);
    BITMAPINFO info = TopDown(described.bmWidth, height, 32);
    platform::ScreenDC screen;
    EXPECT_EQ(height, GetDIBits(screen.Get(), bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS));
    return pixels;
}

CSize SizeOf(HBITMAP bitmap)
{
    BITMAP described{};
    GetObjectW(bitmap, sizeof(described), &described);
    return CSize(described.bmWidth, described.bmHeight < 0 ? -described.bmHeight : described.bmHeight);
}

}  // namespace

TEST(PremultiplyAlpha, MultipliesEachColourByAlpha)
{
    // Colour (255, 100, 0) at alpha 128, a colour at alpha 0, one at 255.
    const std::vector<Bgra> straight = {{0, 100, 255, 128}, {30, 10, 200, 0}, {56, 34, 12, 255}};
    platform::Bitmap bitmap = MakeBitmap(3, 1, straight);
    platform::ScreenDC screen;
    ASSERT_TRUE(PremultiplyAlpha(screen.Get(), bitmap.Get(), 3, 1));
    // At alpha 128, 100 * 128 / 255 is 50.2 and gives 50, while 255 gives 128. Alpha 0 clears the
    // colour and alpha 255 leaves it as it was.
    const std::vector<Bgra> expected = {{0, 50, 128, 128}, {0, 0, 0, 0}, {56, 34, 12, 255}};
    EXPECT_EQ(expected, PixelsOf(bitmap.Get()));
}

TEST(PremultiplyAlpha, RefusesWhatItCannotMultiply)
{
    platform::ScreenDC screen;
    // 24 bits per pixel: no alpha to multiply by.
    BITMAPINFO info = TopDown(2, 2, 24);
    void* bits = nullptr;
    platform::Bitmap rgb(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(rgb && bits);
    // Rows of a DIB are padded to four bytes: 2 pixels * 3 bytes = 6, padded to 8, times 2 rows
    // makes 16.
    memset(bits, 0x80, 16);
    EXPECT_FALSE(PremultiplyAlpha(screen.Get(), rgb.Get(), 2, 2));
    EXPECT_EQ(0x80, static_cast<BYTE*>(bits)[0]);
    // A size that is not the bitmap's own.
    const std::vector<Bgra> one = {{10, 20, 30, 0}};
    // With alpha 0 a multiplication would turn the colour to zero, so finding it unchanged shows
    // that the refusal came before any write.
    platform::Bitmap small = MakeBitmap(1, 1, one);
    EXPECT_FALSE(PremultiplyAlpha(screen.Get(), small.Get(), 4, 4));
    EXPECT_EQ(one, PixelsOf(small.Get()));
    EXPECT_FALSE(PremultiplyAlpha(screen.Get(), nullptr, 1, 1));
}

TEST(PngResource, DecodesEachPictureWithStraightAlpha)
{
    struct Case {
        UINT id;
        CSize size;
    };
    const Case cases[] = {{IDB_SILENT_PICTURE, {64, 64}}, {IDB_SIDE_PANEL_100, {126, 350}},
                          {IDB_SIDE_PANEL_200, {252, 700}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        platform::Bitmap bitmap;
        // The module handle is that of the test program, so the pictures have to be linked into it
        // as resources.
        ASSERT_TRUE(LoadPngResource(GetModuleHandleW(nullptr), c.id, bitmap));
        EXPECT_EQ(c.size, SizeOf(bitmap.Get()));
        BITMAP described{};
        GetObjectW(bitmap.Get(), sizeof(described), &described);
        EXPECT_EQ(32, described.bmBitsPixel);
    }
    // The cog picture: transparent corners, and soft edges whose colour
    // is brighter than their alpha, which premultiplied pixels never are.
    platform::Bitmap cog;
    ASSERT_TRUE(LoadPngResource(GetModuleHandleW(nullptr), IDB_SILENT_PICTURE, cog));
    const std::vector<Bgra> pixels = PixelsOf(cog.Get());
    // The first and last elements are the top left and bottom right corners.
    EXPECT_EQ(0, pixels.front().a);
    EXPECT_EQ(0, pixels.back().a);
    int straight = 0;
    for (const Bgra& p : pixels)
        straight += p.a > 0 && p.a < 255 && (p.r > p.a || p.g > p.a || p.b > p.a);
    EXPECT_GT(straight, 0);
    EXPECT_EQ(0, GdiPlusSession::Users());  // GDI+ is held only while decoding

    platform::Bitmap none;
    // No picture is loaded for this id, and the bitmap passed in stays empty.
    EXPECT_FALSE(LoadPngResource(GetModuleHandleW(nullptr), 12345, none));
    EXPECT_FALSE(none);
}

TEST(GdiPlusSession, IsSharedAndEndsWithItsLastUser)
{
    ASSERT_EQ(0, GdiPlusSession::Users());
    {
        // The nested braces set the lifetimes: each closing brace ends the sessions declared
        // inside it, and the counts are read just after.
        GdiPlusSession first;
        ASSERT_TRUE(first.Started());
        {
            GdiPlusSession second;
            EXPECT_EQ(2, GdiPlusSession::Users());
            platform::Bitmap decoded;  // a third user on top
            EXPECT_TRUE(LoadPngResource(GetModuleHandleW(nullptr), IDB_SILENT_PICTURE, decoded));
        }
        // Both `second` and the use made by the decoding are gone, which leaves `first`.
        EXPECT_EQ(1, GdiPlusSession::Users());
    }
    EXPECT_EQ(0, GdiPlusSession::Users());
    // Started again by the next user.
    platform::Bitmap decoded;
    EXPECT_TRUE(LoadPngResource(GetModuleHandleW(nullptr), IDB_SIDE_PANEL_100, decoded));
}

TEST(ScaleBitmapWic, MakesABitmapOfTheSizeAskedForWithItsAlpha)
{
    // With four equal pixels any interpolation must give the same colour back, so the comparison
    // can be exact. No channel exceeds the alpha, so the value is also possible as a premultiplied
    // one.
    const Bgra colour{30, 20, 10, 128};
    platform::Bitmap source = MakeBitmap(2, 2, {colour, colour, colour, colour});
    platform::Bitmap scaled(ScaleBitmapWic(source.Get(), 5, 3));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(CSize(5, 3), SizeOf(scaled.Get()));
    for (const Bgra& p : PixelsOf(scaled.Get()))
        EXPECT_EQ(colour, p);
    // A width of zero gives no bitmap.
    EXPECT_EQ(nullptr, ScaleBitmapWic(source.Get(), 0, 3));
}

TEST(PngElastic, PicksAndScalesTheSidePictureForTheScreen)
{
    struct Case {
        int percent;
        UINT id;
        CSize size;
    };
    // One percent above 100 already switches to the larger picture, which is then scaled down.
    // Sizes are truncated: at 125 percent, 252 * 125 / 200 = 157.5 gives 157 and 700 * 125 / 200 =
    // 437.5 gives 437.
    const Case cases[] = {
        {50, IDB_SIDE_PANEL_100, {63, 175}},   {100, IDB_SIDE_PANEL_100, {126, 350}},
        {101, IDB_SIDE_PANEL_200, {127, 353}}, {125, IDB_SIDE_PANEL_200, {157, 437}},
        {150, IDB_SIDE_PANEL_200, {189, 525}}, {175, IDB_SIDE_PANEL_200, {220, 612}},
        {200, IDB_SIDE_PANEL_200, {252, 700}}, {300, IDB_SIDE_PANEL_200, {378, 1050}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(c.id, CPngElastic::SidePictureFor(c.percent).resourceId);
        EXPECT_EQ(c.id == IDB_SIDE_PANEL_100 ? 100 : 200, CPngElastic::SidePictureFor(c.percent).designPercent);
        const std::shared_ptr<CPngElastic> image = CPngElastic::CreateForDpi(c.percent);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.size, image->GetSize());
        EXPECT_EQ(c.size, image->BitmapSize());  // a scaled copy, not a stretched original
    }
}

TEST(PngElastic, LoadsAsDesignedOrNotAtAll)
{
    CPngElastic image;
    // A last argument of 0 keeps the picture at its own size.
    ASSERT_TRUE(image.LoadScaled(IDB_SIDE_PANEL_200, 200, 0));
    EXPECT_EQ(CSize(252, 700), image.GetSize());
    // A failed load also drops the picture loaded before, so the size falls from 252 by 700 to
    // nothing.
    EXPECT_FALSE(image.LoadScaled(12345, 100, 150));
    EXPECT_EQ(CSize(0, 0), image.GetSize());
    image.Draw(nullptr, 0, 0);  // nothing to draw, no context: nothing happens
}

TEST(PngElastic, DrawsWithItsAlphaOverWhatIsThere)
{
    CPngElastic image;
    ASSERT_TRUE(image.LoadScaled(IDB_SILENT_PICTURE, 100, 100));
    // A separate copy with straight alpha, from which the expected blend is worked out
    // independently of what `image` holds.
    platform::Bitmap straightCopy;
    ASSERT_TRUE(LoadPngResource(GetModuleHandleW(nullptr), IDB_SILENT_PICTURE, straightCopy));
    const std::vector<Bgra> straight = PixelsOf(straightCopy.Get());

    const Bgra background{40, 180, 220, 255};
    // Room for the 64 by 64 picture at (10, 12), which ends at 74 across and 76 down.
    const int width = 80;
    const int height = 80;
    platform::ScreenDC screen;
    for (int drawing = 0; drawing < 2; ++drawing) {  // the second drawing must not multiply again
        SCOPED_TRACE(drawing);
        void* bits = nullptr;
        platform::Bitmap target =
            MakeBitmap(width, height, std::vector<Bgra>(width * height, background), &bits);
        platform::MemoryDC dc(screen.Get());
        {
            platform::SelectedObject selected(dc.Get(), target.Get());
            image.Draw(dc.Get(), 10, 12);
            // GDI may batch its drawing, so it is flushed before the pixels are read directly
            // through `bits`.
            GdiFlush();
        }
        const Bgra* drawn = static_cast<const Bgra*>(bits);
        EXPECT_EQ(background, drawn[0]);               // outside the picture
        EXPECT_EQ(background, drawn[12 * width + 10]);  // its transparent corner
        int semi = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Bgra& s = straight[y * 64 + x];
                const Bgra& d = drawn[(y + 12) * width + x + 10];
                semi += s.a > 0 && s.a < 255;
                // The usual source-over blend with straight alpha. For c = 200, alpha 128 and b =
                // 40 it gives (25600 + 5080) / 255 = 120.3. The tolerance of 1.5 below leaves room
                // for rounding once when premultiplying and again when blending.
                const auto blend = [&](BYTE c, BYTE b) { return (c * s.a + b * (255 - s.a)) / 255.0; };
                ASSERT_NEAR(blend(s.r, background.r), d.r, 1.5) << x << "," << y;
                ASSERT_NEAR(blend(s.g, background.g), d.g, 1.5) << x << "," << y;
                ASSERT_NEAR(blend(s.b, background.b), d.b, 1.5) << x << "," << y;
            }
        }
        // Without soft edges the loop would compare only fully opaque or fully transparent pixels
        // and say little about blending.
        EXPECT_GT(semi, 0);
    }
}
