/*
 * Ties the picker's numeric fields to picker_color and converts between their text and numbers.
 * Typed text passes through ReadFieldNumber and spin steps through StepFieldNumber, both built on
 * ParseFieldNumber; SetComponentFromField then stores the number, while FieldNumber and
 * FormatFieldNumber go the other way for display. Storing changes a single component, so the other
 * half of the colour is stale until SyncColor runs. The range tests need the field ids to run
 * without gaps from hue to blue.
 */
#include "colorsel/fields.h"

#include "colorsel/hsv.h"
#include "resources/resource_ids.h"

int32_t PercentOfComponent(int32_t component) { return (component * 100) / 255; }

int32_t ComponentOfPercent(int32_t percent) { return (percent * 255) / 100; }

int IsPickerField(int32_t field_id)
{
    return field_id >= IDC_PICKER_HUE_FIELD && field_id <= IDC_PICKER_BLUE_FIELD;
}

int IsHsvField(int32_t field_id)
{
    return field_id >= IDC_PICKER_HUE_FIELD && field_id <= IDC_PICKER_VALUE_FIELD;
}

int32_t FieldMaximum(int32_t field_id) { return field_id == IDC_PICKER_HUE_FIELD ? 359 : 100; }

// The offset carries over from spin to field, so both id ranges must keep the same order.
int32_t FieldOfSpin(int32_t spin_id)
{
    if (spin_id < IDC_PICKER_HUE_SPIN || spin_id > IDC_PICKER_BLUE_SPIN) return 0;
    return spin_id - IDC_PICKER_HUE_SPIN + IDC_PICKER_HUE_FIELD;
}

// Points into picker_color itself, so reading and storing share one mapping; other ids give
// nullptr, which both callers check.
static int32_t* ComponentOfField(int32_t field_id)
{
    switch (field_id) {
    case IDC_PICKER_HUE_FIELD: return &picker_color.h;
    case IDC_PICKER_SATURATION_FIELD: return &picker_color.s;
    case IDC_PICKER_VALUE_FIELD: return &picker_color.v;
    case IDC_PICKER_RED_FIELD: return &picker_color.r;
    case IDC_PICKER_GREEN_FIELD: return &picker_color.g;
    case IDC_PICKER_BLUE_FIELD: return &picker_color.b;
    default: return nullptr;
    }
}

int32_t FieldNumber(int32_t field_id)
{
    const int32_t* component = ComponentOfField(field_id);
    if (!component) return 0;
    return field_id == IDC_PICKER_HUE_FIELD ? *component : PercentOfComponent(*component);
}

void SetComponentFromField(int32_t field_id, int32_t number)
{
    int32_t* component = ComponentOfField(field_id);
    if (!component) return;
    *component = field_id == IDC_PICKER_HUE_FIELD ? number : ComponentOfPercent(number);
}

void FormatFieldNumber(int32_t number, int32_t min_width, char (&text)[kFieldTextSize])
{
    // Digits backwards into a scratch buffer; 64 bits hold the magnitude of INT32_MIN.
    char digits[12];
    int32_t count = 0;
    uint64_t magnitude = number < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(number))
                                    : static_cast<uint64_t>(number);
    // Tests after the first digit, so 0 still yields "0".
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int32_t length = count + (number < 0 ? 1 : 0);
    // Leaves room for the terminator; the longest number, a sign and ten digits, fits anyway. With
    // width 3, -7 has length 2 and gets one blank.
    if (min_width > static_cast<int32_t>(kFieldTextSize) - 1)
        min_width = static_cast<int32_t>(kFieldTextSize) - 1;

    size_t at = 0;
    for (int32_t pad = length; pad < min_width; ++pad) text[at++] = ' ';
    if (number < 0) text[at++] = '-';
    while (count > 0) text[at++] = digits[--count];
    text[at] = '\0';
}

static int IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int ParseFieldNumber(const char* text, size_t length, int32_t* number)
{
    *number = 0;
    size_t at = 0;
    while (at < length && text[at] != '\0' && IsBlank(text[at])) ++at;
    int negative = 0;
    if (at < length && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // The magnitude stops growing once it passes 2^31, so long digit runs
    // saturate instead of overflowing.
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
    int64_t magnitude = 0;
    int digits = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
        if (magnitude <= limit) magnitude = magnitude * 10 + (text[at] - '0');
    if (digits == 0) return 0;
    if (magnitude > limit) magnitude = limit;
    int64_t value = negative ? -magnitude : magnitude;
    // Only the positive side needs this cut: -2147483648 fits 32 bits, 2147483648 does not.
    if (value > INT32_MAX) value = INT32_MAX;
    *number = static_cast<int32_t>(value);
    return 1;
}

int32_t ReadFieldNumber(const char* text, size_t length, int32_t maximum, int32_t minimum)
{
    if (length == 0 || text[0] == '\0') return minimum;
    int32_t n = 0;
    // The result can be ignored: text without digits leaves n at 0, which the range then bounds.
    ParseFieldNumber(text, length, &n);
    if (n < minimum) n = minimum;
    if (n > maximum) n = maximum;
    return n;
}

int32_t StepFieldNumber(const char* text, size_t length, int32_t maximum, int32_t minimum,
                        int32_t code)
{
    // Unlike ReadFieldNumber, empty text counts as 0 here, so a step up gives 1 in a range from 0.
    int32_t parsed = 0;
    ParseFieldNumber(text, length, &parsed);
    // In 64 bits, so that a step from a saturated number cannot overflow.
    int64_t n = parsed;
    if (code == kSpinLineUp) ++n;
    else if (code == kSpinLineDown) --n;
    if (n > maximum) n = maximum;
    if (n < minimum) n = minimum;
    return static_cast<int32_t>(n);
}
