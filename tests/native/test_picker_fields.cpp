/*
 * Checks the number fields of the colour picker, from text to colour component and back. Field
 * text is parsed to a 32-bit number, brought into the field's range and, for a spin button,
 * stepped by one; a component is turned into a percentage or, for the hue, taken as it is. Fields,
 * spins and components are tied together by control ids, and the colour they read and set is the
 * global picker_color, which the table test sets before each use.
 */
#include "colorsel/fields.h"
#include "colorsel/hsv.h"
#include "resources/resource_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The buffer must take the longest number, the 11 characters of -2147483648, and its NUL.
static std::string Formatted(int32_t number, int32_t width)
{
    char text[kFieldTextSize];
    FormatFieldNumber(number, width, text);
    return text;
}

// Both directions drop the fraction, so a round trip can lose a little: 200 gives 78.4, hence 78,
// and 78 percent of 255 is 198.9, hence 198. Only the ends, 0 and 255, are sure to come back.
TEST(FieldPercent, TruncatesBothWays)
{
    struct {
        int32_t component, percent, back;
    } cases[] = {
        {200, 78, 198}, {128, 50, 127}, {3, 1, 2}, {0, 0, 0}, {255, 100, 255}, {127, 49, 124},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.percent, PercentOfComponent(c.component)) << c.component;
        EXPECT_EQ(c.back, ComponentOfPercent(c.percent)) << c.component;
    }
}

// The width is a minimum: 1234 is not cut to three places, and a minus sign takes up one of them.
// Width 0 adds no blanks.
TEST(FieldText, PadsToTheWidthWithLeadingBlanks)
{
    EXPECT_EQ("  5", Formatted(5, 3));
    EXPECT_EQ(" 50", Formatted(50, 3));
    EXPECT_EQ("100", Formatted(100, 3));
    EXPECT_EQ("360", Formatted(360, 3));
    EXPECT_EQ("  0", Formatted(0, 3));
    EXPECT_EQ("1234", Formatted(1234, 3));
    EXPECT_EQ(" -5", Formatted(-5, 3));
    EXPECT_EQ("50", Formatted(50, 0));
    EXPECT_EQ("0", Formatted(0, 0));
    EXPECT_EQ("-2147483648", Formatted(INT32_MIN, 0));
    EXPECT_EQ("2147483647", Formatted(INT32_MAX, 3));
}

TEST(FieldParse, ReadsLikeDecimalScanning)
{
    struct {
        const char* text;
        int found;
        int32_t number;
    } cases[] = {
        {"50", 1, 50},
        {" 50", 1, 50},     // as the fields are written, with a leading blank
        {"\t -7", 1, -7},
        {"+12", 1, 12},
        {"50%", 1, 50},     // what follows the number is ignored
        {"007", 1, 7},
        {"", 0, 0},
        {"   ", 0, 0},
        {"abc", 0, 0},      // no number at all
        {"-", 0, 0},
        {"- 5", 0, 0},      // the sign must touch the digits
        {"2147483647", 1, INT32_MAX},
        {"2147483648", 1, INT32_MAX},  // one past: the nearest 32-bit value
        {"-2147483648", 1, INT32_MIN},
        {"-2147483649", 1, INT32_MIN},
        {"123456789012345678901234567890", 1, INT32_MAX},
        {"-123456789012345678901234567890", 1, INT32_MIN},
    };
    for (const auto& c : cases) {
        // Starts from a value no case expects, which shows that a failed parse also writes the
        // number, as 0.
        int32_t number = 12345;
        EXPECT_EQ(c.found, ParseFieldNumber(c.text, strlen(c.text), &number)) << '"' << c.text << '"';
        EXPECT_EQ(c.number, number) << '"' << c.text << '"';
    }
}

TEST(FieldParse, LooksNoFurtherThanTheLength)
{
    // No terminator inside the given length: the parse stops at its end.
    const char text[4] = {'1', '2', '3', '4'};
    int32_t number = 0;
    EXPECT_EQ(1, ParseFieldNumber(text, 2, &number));
    EXPECT_EQ(12, number);
    // A length of 0 finds no number, although digits lie at the pointer.
    EXPECT_EQ(0, ParseFieldNumber(text, 0, &number));
}

TEST(ReadField, ClampsIntoTheFieldsRange)
{
    struct {
        const char* text;
        int32_t maximum;
        int32_t number;
    } cases[] = {
        {"", 100, 0},     // empty: the minimum
        {"400", 359, 359},
        {"-5", 100, 0},
        {"-5", 359, 0},
        {"250", 100, 100},
        {"50%", 100, 50},
        {"360", 359, 359},  // a hue of 360 from the disc reads back as 359
        {"xyz", 100, 0},
        {"99999999999999999999999999999", 100, 100},
        {"-99999999999999999999999999999", 359, 0},
    };
    // Text without a number reads as 0, and one too large for 32 bits is first held at INT32_MAX,
    // then brought down to the maximum. The 0 passed last is the minimum.
    for (const auto& c : cases)
        EXPECT_EQ(c.number, ReadFieldNumber(c.text, strlen(c.text), c.maximum, 0)) << '"' << c.text << '"';
}

TEST(StepField, StepsTheNumberAndStopsAtTheEnds)
{
    struct {
        const char* text;
        int32_t maximum;
        int32_t code;
        int32_t number;
    } cases[] = {
        {" 50", 100, kSpinLineUp, 51},
        {"50", 100, kSpinLineDown, 49},
        {" 50", 100, 8, 50},  // SB_ENDSCROLL: the number stays
        {"359", 359, kSpinLineUp, 359},
        {"0", 359, kSpinLineDown, 0},
        {"100", 100, kSpinLineUp, 100},
        {"", 100, kSpinLineUp, 1},
        {"", 100, kSpinLineDown, 0},
        {"400", 359, 8, 359},
        // Saturated numbers step without overflowing.
        {"99999999999999999999999999999", 100, kSpinLineUp, 100},
        {"-99999999999999999999999999999", 100, kSpinLineDown, 0},
    };
    // Typed text goes through the same range as in reading, so "400" with a code that does not
    // step still gives 359. Empty text counts as 0, and one step up makes it 1.
    for (const auto& c : cases)
        EXPECT_EQ(c.number, StepFieldNumber(c.text, strlen(c.text), c.maximum, 0, c.code))
            << '"' << c.text << "\" code " << c.code;
}

TEST(FieldTable, MapsFieldsAndSpinsToTheirComponents)
{
    EXPECT_EQ(359, FieldMaximum(IDC_PICKER_HUE_FIELD));
    // Walks the ids from saturation to blue, so these must stay consecutive in the resource
    // header.
    for (int32_t id = IDC_PICKER_SATURATION_FIELD; id <= IDC_PICKER_BLUE_FIELD; ++id)
        EXPECT_EQ(100, FieldMaximum(id)) << id;
    EXPECT_EQ(IDC_PICKER_HUE_FIELD, FieldOfSpin(IDC_PICKER_HUE_SPIN));
    EXPECT_EQ(IDC_PICKER_BLUE_FIELD, FieldOfSpin(IDC_PICKER_BLUE_SPIN));
    // 0 means that the control is no spin. The id just past the blue spin tests the end of the
    // range.
    EXPECT_EQ(0, FieldOfSpin(IDC_PICKER_PREVIEW));
    EXPECT_EQ(0, FieldOfSpin(IDC_PICKER_BLUE_SPIN + 1));
    EXPECT_EQ(1, IsHsvField(IDC_PICKER_VALUE_FIELD));
    EXPECT_EQ(0, IsHsvField(IDC_PICKER_RED_FIELD));
    EXPECT_EQ(0, IsPickerField(IDC_PICKER_BLUE_BAR));

    // The order is red, green, blue, hue, saturation, value. The hue is shown as it is; the rest
    // are percentages rounded down, so a saturation of 191 gives 74.9 and shows as 74.
    picker_color = {200, 100, 50, 20, 191, 200};
    EXPECT_EQ(20, FieldNumber(IDC_PICKER_HUE_FIELD));
    EXPECT_EQ(74, FieldNumber(IDC_PICKER_SATURATION_FIELD));
    EXPECT_EQ(78, FieldNumber(IDC_PICKER_VALUE_FIELD));
    EXPECT_EQ(78, FieldNumber(IDC_PICKER_RED_FIELD));
    EXPECT_EQ(39, FieldNumber(IDC_PICKER_GREEN_FIELD));
    EXPECT_EQ(19, FieldNumber(IDC_PICKER_BLUE_FIELD));

    // Each field sets its own component and nothing else.
    const struct {
        int32_t field;
        int32_t number;
        PickerColor after;
    } sets[] = {
        {IDC_PICKER_HUE_FIELD, 300, {200, 100, 50, 300, 191, 200}},
        {IDC_PICKER_SATURATION_FIELD, 50, {200, 100, 50, 20, 127, 200}},
        {IDC_PICKER_VALUE_FIELD, 50, {200, 100, 50, 20, 191, 127}},
        {IDC_PICKER_RED_FIELD, 78, {198, 100, 50, 20, 191, 200}},
        {IDC_PICKER_GREEN_FIELD, 100, {200, 255, 50, 20, 191, 200}},
        {IDC_PICKER_BLUE_FIELD, 0, {200, 100, 0, 20, 191, 200}},
    };
    for (const auto& c : sets) {
        // Starts each case from the same colour, as the call changes the global. Setting red to 78
        // percent gives 198 but leaves hue, saturation and value alone: bringing the two colour
        // models back into agreement is up to the caller.
        picker_color = {200, 100, 50, 20, 191, 200};
        SetComponentFromField(c.field, c.number);
        EXPECT_EQ(0, memcmp(&c.after, &picker_color, sizeof picker_color)) << "field " << c.field;
    }
}
