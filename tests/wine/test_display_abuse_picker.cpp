// The colour picker under abuse: custom-colours files of the wrong sizes, and
// every field typed full of garbage and of numbers far beyond 32 bits. The
// swatches show what the file holds, OK writes exactly 120 bytes, and the
// colour never leaves its ranges.
#include "colorsel/hsv.h"
#include "colorsel/picker.h"
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The suite's name for the shared picker fixture.
class AbusedPicker : public PickerTest {};

const int kFields[] = {IDC_PICKER_HUE_FIELD, IDC_PICKER_SATURATION_FIELD, IDC_PICKER_VALUE_FIELD,
                       IDC_PICKER_RED_FIELD, IDC_PICKER_GREEN_FIELD,      IDC_PICKER_BLUE_FIELD};

bool IsHsv(int field) { return field <= IDC_PICKER_VALUE_FIELD; }

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

// A file shorter than 120 bytes fills the slots it covers (a cut slot its
// leading bytes), the others keep their zero; of a longer one only 120 bytes
// count. OK then writes all 30 slots, 120 bytes.
TEST_F(AbusedPicker, CustomColoursFilesOfTheWrongSize)
{
    for (size_t size : {0u, 50u, 119u, 121u, 4096u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        PreparePicker(settings_dir);
        std::vector<uint8_t> file(size);
        for (size_t i = 0; i < size; ++i) file[i] = static_cast<uint8_t>(i * 37 + 1);
        WriteFileBytes(ColorsFile(), file);
        std::vector<uint8_t> expected(120, 0);
        for (size_t i = 0; i < size && i < 120; ++i) expected[i] = file[i];

        PickerOutcome outcome = RunPicker(10, 20, 30, [&](HWND dialog) {
            for (int slot = 0; slot < 20; ++slot) {
                const COLORREF colour = RGB(expected[4 * slot], expected[4 * slot + 1], expected[4 * slot + 2]);
                EXPECT_TRUE(WaitForPixel(dialog, IDC_PICKER_FIRST_SWATCH + slot, 1, 1, colour)) << "swatch " << slot;
            }
            SendCommand(dialog, IDOK);
        });
        EXPECT_EQ(1, outcome.returned);
        EXPECT_EQ(expected, ReadFileBytes(ColorsFile()));
    }
}

TEST_F(AbusedPicker, FieldsTypedFullOfGarbageAndHugeNumbers)
{
    const char* const texts[] = {
        "123456789012345678901234567890",
        "-123456789012345678901234567890",
        "99999999999999999999999999999999999999999",
        "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
        "\xE4\xF6\xFC\xDF\xFF\x80",
        "   -0042abc",
        "+-5",
        "--5",
        "0x1F",
        "1e9",
        "2147483648",
        "-2147483649",
        "    ",
    };
    PickerOutcome outcome = RunPicker(12, 34, 56, [&](HWND dialog) {
        for (int field : kFields)
            for (const char* text : texts) {
                SCOPED_TRACE(std::to_string(field) + " <- " + text);
                ClearField(dialog, field);
                TypeIntoField(dialog, field, text);
                EXPECT_TRUE(WaitUntilResponsive(dialog));
                EXPECT_TRUE(InRange(picker_color.r, 0, 255) && InRange(picker_color.g, 0, 255) &&
                            InRange(picker_color.b, 0, 255) && InRange(picker_color.h, 0, 360) &&
                            InRange(picker_color.s, 0, 255) && InRange(picker_color.v, 0, 255))
                    << picker_color.r << " " << picker_color.g << " " << picker_color.b << " / " << picker_color.h
                    << " " << picker_color.s << " " << picker_color.v;
                // The other half's fields were rewritten: numbers of their own range.
                for (int other : kFields) {
                    if (IsHsv(other) == IsHsv(field)) continue;
                    const std::string shown = FieldText(dialog, other);
                    if (shown.empty()) continue;
                    char* end = nullptr;
                    long number = strtol(shown.c_str(), &end, 10);
                    EXPECT_TRUE(*end == '\0' && InRange(static_cast<int32_t>(number), 0,
                                                        other == IDC_PICKER_HUE_FIELD ? 359 : 100))
                        << other << " shows \"" << shown << "\"";
                }
            }
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ(1, outcome.returned);
    EXPECT_TRUE(InRange(outcome.red, 0, 255) && InRange(outcome.green, 0, 255) && InRange(outcome.blue, 0, 255));
    EXPECT_EQ(120u, ReadFileBytes(ColorsFile()).size());
}
