// Custom colours across two runs of the picker: a colour stored in a swatch
// and then cancelled is not saved, and the next run shows what coldlg.dat
// holds; without a file the stored colour stays in memory and shows again.
#include "colorsel/custom_colors.h"
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"
#include "support/picker_new_thread.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The suite's name for the shared picker fixture.
class PickerRecall : public PickerTest {};

}  // namespace

TEST_F(PickerRecall, CancelledSwatchChangesComeBackFromTheFile)
{
    const int slot = 4;
    const int swatch = IDC_PICKER_FIRST_SWATCH + slot;
    std::vector<uint8_t> file(kCustomColorsFileSize, 0);
    const uint8_t held[] = {10, 200, 30, 0};
    std::copy(held, held + 4, file.begin() + 4 * slot);

    const struct {
        bool with_file;
        COLORREF next_run;  // what the swatch shows when the picker opens again
    } cases[] = {
        {true, RGB(10, 200, 30)},   // read again from the file
        {false, RGB(255, 128, 0)},  // no file: the slot keeps what was stored
    };
    for (const auto& c : cases) {
        const char* const label = c.with_file ? "with a file" : "without a file";
        PreparePicker(settings_dir);
        DeleteFileA(ColorsFile().c_str());
        if (c.with_file) WriteFileBytes(ColorsFile(), file);

        RunPickerOnNewThread(255, 128, 0, [&](HWND dialog) {
            const SIZE size = ControlSize(dialog, swatch);
            EXPECT_TRUE(WaitForPixel(dialog, swatch, 1, 1, c.with_file ? RGB(10, 200, 30) : RGB(0, 0, 0)))
                << label << ": first run";
            MouseMoveTo(GetDlgItem(dialog, swatch), size.cx / 2, size.cy / 2);
            MouseRightDown();
            MouseRightUp();
            EXPECT_TRUE(WaitForPixel(dialog, swatch, 1, 1, RGB(255, 128, 0))) << label << ": stored";
            ASSERT_TRUE(WaitUntilResponsive(dialog));
            SendCommand(dialog, IDCANCEL);
        });
        if (c.with_file)
            EXPECT_EQ(file, ReadFileBytes(ColorsFile())) << "Abbruch leaves the file as it was";
        else
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(ColorsFile().c_str())) << "no file made";

        RunPickerOnNewThread(255, 128, 0, [&](HWND dialog) {
            EXPECT_TRUE(WaitForPixel(dialog, swatch, 1, 1, c.next_run))
                << label << ": next run shows " << std::hex << ControlPixel(dialog, swatch, 1, 1);
            SendCommand(dialog, IDCANCEL);
        });
    }
}
