// The picker's dialog template as the plug-in carries it: read from the DLL's
// resources and compared control by control.
#include "resource_ids.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A reader over the template's 16-bit words; every read stays inside it.
struct TemplateReader {
    // Points into the mapped DLL, not a copy, so the reader is usable only while the module stays
    // loaded.
    const uint8_t* data;
    size_t size;
    size_t at;
    // Goes false at the first read past the end and stays false, so callers can read on and check
    // once.
    bool ok;

    // Joins two bytes with the low one first: 0x34 0x12 gives 0x1234. A failed read returns 0 and
    // leaves the position alone, so later reads fail too and a text loop ends.
    uint16_t Word()
    {
        if (at + 2 > size) {
            ok = false;
            return 0;
        }
        uint16_t value = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return value;
    }
    uint32_t Dword()
    {
        // The low word must be taken in a statement of its own: inside one expression the two
        // calls could run in either order.
        uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    // A text, or an ordinal (0xFFFF and a number) written as "#number".
    std::string NameOrOrdinal()
    {
        uint16_t first = Word();
        if (first == 0xFFFF) return "#" + std::to_string(Word());
        std::string text;
        // Keeps the low byte of each UTF-16 unit, enough for the ASCII texts compared here. An
        // empty text is a single zero word and gives "".
        for (uint16_t c = first; ok && c != 0; c = Word()) text += static_cast<char>(c);
        return text;
    }
    // Rounds the offset up to a multiple of four: 86 becomes 88, and 60 stays 60. It counts from
    // the start of the template.
    void AlignToDword() { at = (at + 3) & ~static_cast<size_t>(3); }
};

// Holds a control as read and also a row of the expected table, whose braces fill the members in
// this order; reordering them would shift the table.
struct Control {
    uint32_t style;
    int16_t x, y, w, h;
    uint16_t id;
    std::string class_name;
    std::string text;
};

struct DialogTemplate {
    uint32_t style;
    int16_t x, y, w, h;
    std::string caption;
    uint16_t point_size;
    std::string font;
    std::vector<Control> controls;
};

// The predefined classes are stored as atoms.
std::string ClassName(const std::string& stored)
{
    // Atoms arrive from NameOrOrdinal in decimal, so 0x80 is "#128". A class stored as text is
    // lowercased below, so both forms compare equal.
    if (stored == "#128") return "button";
    if (stored == "#129") return "edit";
    if (stored == "#130") return "static";
    if (stored == "#132") return "scrollbar";
    std::string lower;
    for (char c : stored) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

DialogTemplate ReadPickerTemplate()
{
    DialogTemplate dialog = {};
    // Mapping as a data file gives access to the resources without running the DLL's entry point.
    HMODULE module = LoadLibraryExA((ProgramDir() + "ZQ_MESH.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(nullptr, module);
    // RT_DIALOG is a small integer in pointer form, so the cast changes its type and not its
    // value.
    HRSRC resource = FindResourceA(module, "colorseldlg", reinterpret_cast<LPCSTR>(RT_DIALOG));
    EXPECT_NE(nullptr, resource) << "looked up by its name in lower case";
    // A fatal assertion can't be used in a function that returns a value, so the zeroed dialog
    // goes back and the caller's comparisons fail as well.
    if (!resource) return dialog;
    TemplateReader in = {static_cast<const uint8_t*>(LockResource(LoadResource(module, resource))),
                         SizeofResource(module, resource), 0, true};
    dialog.style = in.Dword();
    in.Dword();  // extended style
    uint16_t count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.w = in.Short();
    dialog.h = in.Short();
    EXPECT_EQ("", in.NameOrOrdinal()) << "no menu";
    EXPECT_EQ("", in.NameOrOrdinal()) << "the standard dialog class";
    dialog.caption = in.NameOrOrdinal();
    // The point size and font name are stored only with DS_SETFONT; reading them without it would
    // consume the start of the first control.
    if (dialog.style & DS_SETFONT) {
        dialog.point_size = in.Word();
        dialog.font = in.NameOrOrdinal();
    }
    // Checking ok stops a truncated template from adding an empty control for each one the header
    // still promises.
    for (uint16_t i = 0; i < count && in.ok; ++i) {
        // Each control starts on a four-byte boundary, and the texts before it can end two bytes
        // short of one.
        in.AlignToDword();
        Control control = {};
        control.style = in.Dword();
        // Extended style, read only to move past it.
        in.Dword();
        control.x = in.Short();
        control.y = in.Short();
        control.w = in.Short();
        control.h = in.Short();
        control.id = in.Word();
        control.class_name = ClassName(in.NameOrOrdinal());
        control.text = in.NameOrOrdinal();
        uint16_t extra = in.Word();
        // Skips the creation data, whose length in bytes was just read; otherwise the next control
        // would be read from the wrong place.
        in.at += extra;
        dialog.controls.push_back(control);
    }
    EXPECT_TRUE(in.ok) << "the template ends where its controls say";
    // Safe to unload only now: the texts have been copied into strings and nothing in the result
    // points into the module.
    FreeLibrary(module);
    return dialog;
}

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kField = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr uint32_t kLabel = kChild | SS_RIGHT | WS_GROUP;
// Shared by the labels and the group box, so position and text tell these apart, not the id.
constexpr uint16_t kNoId = 0xFFFF;

}  // namespace

TEST(PickerTemplate, DialogFrameCaptionAndFont)
{
    DialogTemplate dialog = ReadPickerTemplate();
    // Compares the whole style word, so an extra bit fails as surely as a missing one.
    EXPECT_EQ(static_cast<uint32_t>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT),
              dialog.style);
    EXPECT_EQ("Farbauswahl", dialog.caption);
    EXPECT_EQ(10, dialog.point_size);
    EXPECT_EQ("Arial", dialog.font);
    EXPECT_EQ(17, dialog.x);
    EXPECT_EQ(16, dialog.y);
    EXPECT_EQ(212, dialog.w);
    EXPECT_EQ(120, dialog.h);
}

TEST(PickerTemplate, ControlsInTemplateOrder)
{
    const Control expected[] = {
        {kChild | SS_GRAYRECT, 2, 2, 60, 50, IDC_PICKER_DISC, "static", ""},
        {kChild | SS_GRAYRECT, 64, 2, 12, 50, IDC_PICKER_VALUE_BAR, "static", ""},
        {kChild | SS_BLACKRECT, 100, 2, 64, 10, IDC_PICKER_RED_BAR, "static", ""},
        {kLabel, 88, 3, 10, 8, kNoId, "static", "R"},
        {kField, 165, 2, 25, 10, IDC_PICKER_RED_FIELD, "edit", ""},
        {kChild | SBS_VERT, 190, 2, 6, 10, IDC_PICKER_RED_SPIN, "scrollbar", ""},
        {kChild | SS_BLACKRECT, 100, 18, 64, 10, IDC_PICKER_GREEN_BAR, "static", ""},
        {kLabel, 88, 19, 10, 8, kNoId, "static", "G"},
        {kField, 165, 18, 25, 10, IDC_PICKER_GREEN_FIELD, "edit", ""},
        {kChild | SBS_VERT, 190, 18, 6, 10, IDC_PICKER_GREEN_SPIN, "scrollbar", ""},
        {kChild | SS_BLACKRECT, 100, 34, 64, 10, IDC_PICKER_BLUE_BAR, "static", ""},
        {kLabel, 88, 35, 10, 8, kNoId, "static", "B"},
        {kField, 165, 34, 25, 10, IDC_PICKER_BLUE_FIELD, "edit", ""},
        {kChild | SBS_VERT, 190, 34, 6, 10, IDC_PICKER_BLUE_SPIN, "scrollbar", ""},
        {kLabel, 2, 58, 10, 8, kNoId, "static", "H"},
        {kField, 16, 57, 25, 10, IDC_PICKER_HUE_FIELD, "edit", ""},
        {kChild | SBS_VERT, 41, 57, 6, 10, IDC_PICKER_HUE_SPIN, "scrollbar", ""},
        {kLabel, 2, 70, 10, 8, kNoId, "static", "S"},
        {kField, 16, 69, 25, 10, IDC_PICKER_SATURATION_FIELD, "edit", ""},
        {kChild | SBS_VERT, 41, 69, 6, 10, IDC_PICKER_SATURATION_SPIN, "scrollbar", ""},
        {kLabel, 2, 82, 10, 8, kNoId, "static", "V"},
        {kField, 16, 81, 25, 10, IDC_PICKER_VALUE_FIELD, "edit", ""},
        {kChild | SBS_VERT, 41, 81, 6, 10, IDC_PICKER_VALUE_SPIN, "scrollbar", ""},
        {kChild | SS_BLACKRECT, 52, 57, 29, 34, IDC_PICKER_PREVIEW, "static", ""},
        {kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 6, 102, 40, 12, IDOK, "button", "OK"},
        {kChild | BS_PUSHBUTTON | WS_TABSTOP, 52, 102, 40, 12, IDCANCEL, "button", "Abbruch"},
        {kChild | BS_GROUPBOX, 98, 53, 108, 63, kNoId, "button", "Zus.Farben"},
    };
    DialogTemplate dialog = ReadPickerTemplate();
    // 27 controls from the table above and 20 swatches. A wrong count stops here, before every
    // later control is reported as shifted.
    ASSERT_EQ(47u, dialog.controls.size());
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        Control want;
        if (i < sizeof expected / sizeof expected[0]) {
            want = expected[i];
        } else {
            // Swatch k in four rows of five, in ascending id order.
            const int16_t k = static_cast<int16_t>(i - 27);
            // For k = 7, control 35, the column is 2 and the row 1, which gives x = 102 + 40 = 142
            // and y = 62 + 12 = 74.
            want = {kChild | SS_BLACKRECT, static_cast<int16_t>(102 + 20 * (k % 5)),
                    static_cast<int16_t>(62 + 12 * (k / 5)), 19, 11,
                    static_cast<uint16_t>(IDC_PICKER_FIRST_SWATCH + k), "static", ""};
        }
        const Control& got = dialog.controls[i];
        EXPECT_EQ(want.id, got.id) << "control " << i + 1;
        EXPECT_EQ(want.class_name, got.class_name) << "control " << i + 1;
        // The low style bits mean different things per class (SBS_VERT and BS_DEFPUSHBUTTON are
        // both 1), so style and class are only conclusive together.
        EXPECT_EQ(want.style, got.style) << "control " << i + 1 << std::hex << " style " << got.style;
        EXPECT_EQ(want.x, got.x) << "control " << i + 1;
        EXPECT_EQ(want.y, got.y) << "control " << i + 1;
        EXPECT_EQ(want.w, got.w) << "control " << i + 1;
        EXPECT_EQ(want.h, got.h) << "control " << i + 1;
        EXPECT_EQ(want.text, got.text) << "control " << i + 1;
    }
}

// The dialog manager moves the focus in template order, so the tab order is the sequence of
// controls with WS_TABSTOP.
TEST(PickerTemplate, TabVisitsTheFieldsThenTheButtons)
{
    std::vector<uint16_t> order;
    // Naming the member directly keeps the temporary dialog alive for the whole loop; an accessor
    // returning a reference would not.
    for (const Control& control : ReadPickerTemplate().controls)
        if (control.style & WS_TABSTOP) order.push_back(control.id);
    const std::vector<uint16_t> expected = {IDC_PICKER_RED_FIELD,        IDC_PICKER_GREEN_FIELD,
                                            IDC_PICKER_BLUE_FIELD,       IDC_PICKER_HUE_FIELD,
                                            IDC_PICKER_SATURATION_FIELD, IDC_PICKER_VALUE_FIELD,
                                            IDOK,                        IDCANCEL};
    EXPECT_EQ(expected, order);
}
