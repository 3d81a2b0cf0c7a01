// Rendering: a window of the test package drawn to a PNG file, images of the
// skin with source, destination and fade, disabled buttons, and text in
// English and Chinese.
#include <glib.h>
#include <gtest/gtest.h>

#include "platform/tests/test_support.h"
#include "platform/ui/list.h"
#include "platform/ui/resources.h"

namespace ui {
namespace {

using test::Host;
using test::Picture;
using test::RecordingWnd;

TEST(UiRender, AWindowRendersToAPngWithItsColoursAndTexts) {
    RecordingWnd w;
    w.Open();
    std::string path = ui::test::OwnTempFile("ui_render_window.png");
    ASSERT_TRUE(Host().RenderToPng(w.GetHWND(), path));
    Picture pic(path);
    ASSERT_TRUE(pic.valid());
    // The caption row's colour, right of the title text.
    const Rect &caption = w.Find<CControlUI>("txtTitle")->GetPos();
    EXPECT_EQ(pic.At(caption.right - 4, 4), 0xFFE30920u);
    // The title text (white, English and Chinese) is drawn.
    EXPECT_GT(pic.Inked(caption, 0xFFE30920), 100);
    // The progress bar: filled 40% with its colour, the rest its background.
    const Rect &bar = w.Find<CControlUI>("pgsCopy")->GetPos();
    EXPECT_EQ(pic.At(bar.left + 2, bar.top + 6), 0xFF3C8CE6u);
    EXPECT_EQ(pic.At(bar.right - 2, bar.top + 6), 0xFFDDDDDDu);
    // A selected list row shows the list's selected colour.
    auto *list = w.Find<CListUI>("listFiles");
    list->SelectItem(0);
    ASSERT_TRUE(Host().RenderToPng(w.GetHWND(), path));
    Picture selected(path);
    const Rect &row = list->GetItemAt(0)->GetPos();
    EXPECT_EQ(selected.At(row.right - 3, row.top + 2), 0xFFFEF2F4u);
}

TEST(UiRender, ChineseAndEnglishTextUseInstalledGlyphs) {
    FontSpec font{"微软雅黑", 14};
    for (const char *text : {"Corvane Vaultline", "简体中文版 保险库 文件夹", "确定 Confirm"}) {
        TextLayout layout(text, font, kTextSingleLine, 0);
        EXPECT_EQ(layout.UnknownGlyphs(), 0) << text;
        EXPECT_GT(layout.PixelSize().cx, 0) << text;
    }
}

// Text that is not UTF-8 reaches the text layer repaired: the text layer
// has nothing to warn about, and lays it out as the same text with U+FFFD.
TEST(UiRender, TextThatIsNotUtf8IsLaidOutRepaired) {
    int warnings = 0;
    guint handler = g_log_set_handler(
        "Pango", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar *, GLogLevelFlags, const gchar *, gpointer count) {
            ++*static_cast<int *>(count);
        },
        &warnings);
    FontSpec font{"微软雅黑", 14};
    TextRun run{4, 5, true, 0}; // "x", after the stray byte
    TextLayout stray("caf\xE9x", font, kTextSingleLine, 0, std::span(&run, 1));
    TextRun repairedRun{6, 7, true, 0};
    TextLayout repaired("caf\xEF\xBF\xBDx", font, kTextSingleLine, 0, std::span(&repairedRun, 1));
    g_log_remove_handler("Pango", handler);
    EXPECT_EQ(warnings, 0);
    EXPECT_GT(stray.PixelSize().cx, 0);
    EXPECT_EQ(stray.PixelSize().cx, repaired.PixelSize().cx);
    EXPECT_EQ(stray.PixelSize().cy, repaired.PixelSize().cy);
}

TEST(UiRender, SkinImagesHonourSourceDestAndFade) {
    RecordingWnd w; // makes sure the package is the skin source
    w.Open();
    struct {
        const char *def;
        Point probe;
        Color expected;
    } const cases[] = {
        {"swatch.png", {2, 2}, 0xFFFF0000},
        {"swatch.png", {30, 2}, 0xFF0000FF},
        {"file='swatch.png' source='8,0,16,16'", {2, 2}, 0xFF0000FF},
        {"file='swatch.png' dest='20,0,40,20'", {10, 10}, 0xFFFFFFFF},
        {"file='swatch.png' dest='20,0,40,20'", {22, 10}, 0xFFFF0000},
        {"file='swatch.png' source='0,0,8,16' fade='0'", {2, 2}, 0xFFFFFFFF},
        // tiny.bmp: 3 x 2, top row red, green, blue; bottom row magenta, white, black.
        {"file='tiny.bmp' dest='0,0,3,2'", {0, 0}, 0xFFFF0000},
        {"file='tiny.bmp' dest='0,0,3,2'", {2, 0}, 0xFF0000FF},
        {"file='tiny.bmp' dest='0,0,3,2'", {0, 1}, 0xFFFF00FF},
        {"file='tiny.bmp' dest='0,0,3,2'", {2, 1}, 0xFF000000},
        {"file='tiny.bmp' source='1,0,2,1'", {20, 10}, 0xFF00FF00},
        {"file='tiny.bmp' dest='0,0,3,2' mask='#FFFF00FF'", {0, 1}, 0xFFFFFFFF},
        {"file='tiny.bmp' dest='0,0,3,2' mask='#FFFF00FF'", {1, 1}, 0xFFFFFFFF},
        {"file='tiny.bmp' dest='0,0,3,2' mask='#FFFF00FF'", {2, 1}, 0xFF000000},
    };
    for (const auto &c : cases) {
        CControlUI control;
        control.SetBkImage(c.def);
        control.SetPos({0, 0, 40, 20});
        std::string path = ui::test::OwnTempFile("ui_render_image.png");
        ASSERT_TRUE(RenderToPng(40, 20, path, [&](Canvas &canvas) {
            canvas.FillRect({0, 0, 40, 20}, 0xFFFFFFFF);
            control.DoPaint(canvas, {0, 0, 40, 20});
        }));
        EXPECT_EQ(Picture(path).At(c.probe.x, c.probe.y), c.expected) << c.def;
    }
}

// A button under the pointer, enabled or disabled: a disabled one shows
// neither its hot colour nor its normal image at full strength, and uses
// the disabled image and colour its skin gives it.
TEST(UiRender, ADisabledButtonIsDrawnDisabledWhereverThePointerIs) {
    constexpr Color kBk = 0xFF3C8CE6, kHotBk = 0xFF2A6FBF, kRed = 0xFFFF0000;
    // The swatch's red half at 90 of 255 over the button's background.
    auto blend = [](int image, int bk) { return (image * 90 + bk * (255 - 90) + 127) / 255; };
    const Color kFadedRed =
        0xFF000000 | blend(0xFF, 0x3C) << 16 | blend(0, 0x8C) << 8 | blend(0, 0xE6);
    struct {
        const char *what;
        bool enabled;
        const char *attributes;
        Color bk, image;
    } const cases[] = {
        {"enabled", true, "", kHotBk, kRed},
        {"disabled, nothing of its own", false, "", kBk, kFadedRed},
        {"disabled with a disabled image and colour", false,
         R"(disabledimage="file='tiny.bmp' source='1,0,2,1' dest='0,0,8,8'" disabledbkcolor="#FFCCCCCC")",
         0xFFCCCCCC, 0xFF00FF00},
    };
    for (const auto &c : cases) {
        RecordingWnd w;
        w.Open();
        auto *body = w.Find<CContainerUI>("vLayoutBody");
        auto *button = new CButtonUI;
        button->SetName("btnProbe");
        button->SetFixedHeight(20);
        button->ApplyAttributeList(
            R"(bkcolor="#FF3C8CE6" hotbkcolor="#FF2A6FBF" normalimage="file='swatch.png' dest='0,0,8,8'")");
        button->ApplyAttributeList(c.attributes);
        body->AddAt(button, 0);
        Point centre = w.CentreOf("btnProbe");
        Host().MouseMove(w.GetHWND(), centre);
        button->SetEnabled(c.enabled);
        std::string path = ui::test::OwnTempFile("ui_render_disabled.png");
        ASSERT_TRUE(Host().RenderToPng(w.GetHWND(), path));
        Picture pic(path);
        const Rect &r = button->GetPos();
        EXPECT_EQ(pic.At(centre.x, centre.y), c.bk) << c.what;
        Color image = pic.At(r.left + 1, r.top + 1);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(image >> shift & 0xFF),
                        static_cast<int>(c.image >> shift & 0xFF), 2)
                << c.what << ", channel at bit " << shift;
    }
}

TEST(UiRender, BitmapsDecodeAndDamagedOnesAreRefused) {
    RecordingWnd w; // makes sure the package is the skin source
    w.Open();
    std::vector<std::uint8_t> bmp, png;
    ASSERT_TRUE(skin_source::Read("tiny.bmp", bmp));
    ASSERT_TRUE(skin_source::Read("swatch.png", png));
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> b = bmp;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return b;
    };
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + n);
    };
    std::vector<std::uint8_t> topDown = patched(22, static_cast<std::uint32_t>(-2));
    struct {
        const char *what;
        std::vector<std::uint8_t> bytes;
        int width; // 0: refused
        Color topLeft;
    } const cases[] = {
        {"24-bit bitmap, rows stored bottom-up", bmp, 3, 0xFFFF0000},
        {"the same rows stored top-down", topDown, 3, 0xFFFF00FF},
        {"PNG", png, 16, 0xFFFF0000},
        {"bitmap cut in its pixels", cut(bmp.size() - 9), 0, 0},
        {"bitmap cut in its header", cut(30), 0, 0},
        {"only the signature", cut(2), 0, 0},
        {"width far beyond the data", patched(18, 0x7FFFFFF), 0, 0},
        {"zero bits per pixel", patched(28, 0), 0, 0},
        {"neither PNG nor bitmap", {'G', 'I', 'F', '8'}, 0, 0},
    };
    for (const auto &c : cases) {
        Image img = Image::FromBytes(c.bytes);
        EXPECT_EQ(img.valid(), c.width > 0) << c.what;
        EXPECT_EQ(img.width(), c.width) << c.what;
        if (c.width > 0) {
            EXPECT_EQ(img.PixelAt(0, 0), c.topLeft) << c.what;
        }
    }
}

// A window whose drop shadow has the given parameters.
class ShadowedWnd : public RecordingWnd {
  public:
    ShadowedWnd(const ShadowParams &p, bool enabled) {
        shadowEnabled = enabled;
        shadow.SetDarkness(p.darkness);
        shadow.SetSharpness(p.sharpness);
        shadow.SetSize(p.size);
        shadow.SetPosition(p.xOffset, p.yOffset);
        shadow.SetColor(p.color);
    }
};

// The headless picture holds the shadow behind the window; each probe is a
// point relative to the window's top-left corner (W: its width, H: its
// height) with the colour expected over the white background, worked out
// by hand: opacity = darkness * (1 - d / size) ^ (10 / (sharpness + 5)) at
// distance d from the window's rectangle moved by the offsets.
TEST(UiRender, TheHeadlessPictureShowsTheDropShadowWithItsParameters) {
    constexpr int W = 480, H = 360;
    struct Probe {
        Point at;
        Color expected;
    };
    struct {
        const char *what;
        ShadowParams params;
        bool enabled;
        std::vector<Probe> probes;
    } const cases[] = {
        {"the windows' own shadow: 150, 5, 8, offset 5, 5, black",
         {150, 5, 8, 5, 5, 0xFF000000},
         true,
         {{{W, H / 2}, 0xFF696969},      // under the moved rectangle: 255 - 150
          {{W + 8, H / 2}, 0xFFB4B4B4},  // d = 4: 150 * 0.5 = 75
          {{W + 12, H / 2}, 0xFFFFFFFF}, // d = 8: nothing
          {{-1, H / 2}, 0xFFD9D9D9},     // d = 6: 150 * 0.25 = 38
          {{W / 2, -1}, 0xFFD9D9D9},
          {{-4, H / 2}, 0xFFFFFFFF},  // d = 9
          {{4, H / 2}, 0xFFF5F5F5}}}, // the window itself, over its shadow
        {"a sharper, red, centred shadow: 200, 15, 10, offset 0, 0",
         {200, 15, 10, 0, 0, 0xFFFF0000},
         true,
         {{{W + 4, H / 2}, 0xFFFF7272}, // d = 5: 200 * 0.5 ^ 0.5 = 141
          {{-1, H / 2}, 0xFFFF4141},    // d = 1: 200 * 0.9 ^ 0.5 = 190
          {{W / 2, H + 8}, 0xFFFFC0C0}, // d = 9: 200 * 0.1 ^ 0.5 = 63
          {{W / 2, H + 9}, 0xFFFFFFFF}}},
        {"shadow not enabled: nothing around the window",
         {150, 5, 8, 5, 5, 0xFF000000},
         false,
         {{{W, H / 2}, 0xFFFFFFFF}, {{-1, H / 2}, 0xFFFFFFFF}}},
    };
    for (const auto &c : cases) {
        ShadowedWnd w(c.params, c.enabled);
        w.Open();
        ASSERT_EQ(GetClientRect(w.GetHWND()).Width(), W);
        EXPECT_EQ(Host().IsShadowShown(w.GetHWND()), c.enabled) << c.what;
        std::string path = ui::test::OwnTempFile("ui_render_shadow.png");
        ASSERT_TRUE(Host().RenderToPng(w.GetHWND(), path, true));
        Picture pic(path);
        int margin = ShadowMargin(c.params);
        for (const Probe &p : c.probes) {
            Color got = pic.At(p.at.x + margin, p.at.y + margin);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(got >> shift & 0xff), int(p.expected >> shift & 0xff), 1)
                    << c.what << " at " << p.at.x << "," << p.at.y << std::hex << ": got " << got;
        }
    }
}

} // namespace
} // namespace ui
