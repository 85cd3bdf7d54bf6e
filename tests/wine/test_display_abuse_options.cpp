// The options dialog under abuse: a folder of hostile pattern files chosen one
// after another in the preview, the shown pattern deleted or turned into a
// folder while the dialog is open. The preview shows a readable pattern tiled
// and nothing for the others, the dialog keeps answering, and OK saves the
// chosen name all the same.
#include "fuzz/hostile_patterns.h"
#include "plugin/settings.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/dialog_patterns.h"
#include "support/options_fixture.h"
#include "support/plugin.h"
#include "tests/kit/ink_rule.h"
#include "tests/kit/settings_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class AbusedOptionsDialog : public OptionsTest {
protected:
    std::string SavedName()
    {
        const MeshSettings record = ReadSettings(settings_dir);
        return std::string(record.pattern_name, strnlen(record.pattern_name, sizeof record.pattern_name));
    }
};

int IndexOf(const std::vector<std::string>& order, const std::string& name)
{
    return static_cast<int>(std::find(order.begin(), order.end(), name) - order.begin());
}

void Choose(HWND dialog, int index)
{
    SendMessageA(GetDlgItem(dialog, IDC_OPTIONS_PATTERN_LIST), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendCommand(dialog, IDC_OPTIONS_PATTERN_LIST, LBN_SELCHANGE);
}

// Waits until the preview shows `expected` at every pixel but its last column
// and row (which the black ground leaves alone); reports the first that differs.
void ExpectPreview(HWND dialog, const std::function<COLORREF(int32_t, int32_t)>& expected, const std::string& what)
{
    HWND preview = GetDlgItem(dialog, IDC_OPTIONS_PREVIEW);
    PixelCapture capture;
    int32_t bad_x = -1, bad_y = -1;
    auto matches = [&] {
        InvalidateRect(preview, nullptr, TRUE);
        PaintNow(preview);
        capture = CaptureClient(preview);
        for (int32_t y = 0; y + 1 < capture.height; ++y)
            for (int32_t x = 0; x + 1 < capture.width; ++x)
                if (!SameOnScreen(expected(x, y), capture.At(x, y))) {
                    bad_x = x;
                    bad_y = y;
                    return false;
                }
        return capture.width > 0;
    };
    if (WaitUntil(matches, 3000)) return;
    ADD_FAILURE() << what << ": pixel (" << bad_x << ", " << bad_y << ") is " << std::hex
                  << (bad_x >= 0 ? capture.At(bad_x, bad_y) : 0) << ", expected "
                  << (bad_x >= 0 ? expected(bad_x, bad_y) : 0);
}

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

// Fill (0, 0, 0) on white: ink shows black, and a refused file leaves the
// preview its black ground.
TEST_F(AbusedOptionsDialog, EveryHostilePatternInThePreview)
{
    std::vector<hostile::HostilePattern> patterns = hostile::HostilePatterns();
    for (const hostile::HostilePattern& pattern : patterns)
        WriteFileBytes(copy.pattern_dir + pattern.name + ".bmp", pattern.bytes);
    ASSERT_TRUE(CreateDirectoryA((copy.pattern_dir + "folder.bmp").c_str(), nullptr));
    const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    ASSERT_EQ(std::min<size_t>(patterns.size() + 1, 101), order.size());
    WriteSettings(settings_dir, 0, 0, 0, "none.bmp");

    Run([&](HWND dialog) {
        for (const hostile::HostilePattern& pattern : patterns) {
            Choose(dialog, IndexOf(order, pattern.name + ".bmp"));
            if (pattern.ink.empty()) {
                ExpectPreview(dialog, [](int32_t, int32_t) { return kBlack; }, pattern.name);
            } else {
                const kit::InkMap ink = kit::InkMapOfText(pattern.ink);
                ExpectPreview(dialog, [&](int32_t x, int32_t y) { return kit::TiledInk(ink, x, y) ? kBlack : kWhite; },
                              pattern.name);
            }
        }
        Choose(dialog, IndexOf(order, "folder.bmp"));
        ExpectPreview(dialog, [](int32_t, int32_t) { return kBlack; }, "folder.bmp");
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ("folder.bmp", SavedName());
}

// The pattern on show vanishes, then comes back as a folder: each repaint
// finds nothing to draw; OK still saves its name, and a filter run on it
// refuses to start.
TEST_F(AbusedOptionsDialog, ShownPatternDeletedThenTurnedIntoAFolder)
{
    std::vector<uint8_t> stripes = MakePatternBmp(2, 1, 24, {}, [](int32_t x, int32_t) { return x ? 0xFFFFFFu : 0u; });
    WriteFileBytes(copy.pattern_dir + "mesh1.bmp", stripes);
    WriteFileBytes(copy.pattern_dir + "other.bmp", stripes);
    WriteSettings(settings_dir, 0, 0, 0, "mesh1.bmp");
    const std::string pattern = copy.pattern_dir + "mesh1.bmp";

    EXPECT_EQ(1, Run([&](HWND dialog) {
        ExpectPreview(dialog, [](int32_t x, int32_t) { return x % 2 ? kWhite : kBlack; }, "before");
        ASSERT_TRUE(DeleteFileA(pattern.c_str()));
        ExpectPreview(dialog, [](int32_t, int32_t) { return kBlack; }, "deleted");
        ASSERT_TRUE(CreateDirectoryA(pattern.c_str(), nullptr));
        ExpectPreview(dialog, [](int32_t, int32_t) { return kBlack; }, "a folder");
        // Chosen again from the list, with a sibling chosen in between.
        const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
        Choose(dialog, IndexOf(order, "other.bmp"));
        ExpectPreview(dialog, [](int32_t x, int32_t) { return x % 2 ? kWhite : kBlack; }, "sibling");
        Choose(dialog, IndexOf(order, "mesh1.bmp"));
        ExpectPreview(dialog, [](int32_t, int32_t) { return kBlack; }, "the folder chosen");
        SendCommand(dialog, IDOK);
    }));
    EXPECT_EQ("mesh1.bmp", SavedName());

    HWND window = CreateRecordingWindow();
    FilterImageInfo info = {2, 2};
    RowProc cell = [](int32_t, int32_t, int32_t, uint8_t*, int32_t) { return 0; };
    auto run = reinterpret_cast<FilterProcProc>(reinterpret_cast<void*>(GetProcAddress(copy.plugin.module, "FilterProc")));
    ASSERT_NE(nullptr, run);
    EXPECT_EQ(0, run(window, &info, &cell, &cell, settings_dir.c_str()));
    EXPECT_TRUE(RecordedMessages().empty());
    DestroyWindow(window);
}
