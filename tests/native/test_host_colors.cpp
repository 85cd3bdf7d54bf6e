// Colours on the command line: R,G,B, #RRGGBB, #RGB and the CSS colour
// names, the names checked against the values CSS publishes for them.
#include "host/cli/color_text.h"
#include "host/cli/css_color_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Runs texts through ParseColor and compares what it stores with the expected red, green and blue.
// A Color row pairs one text with its three components and ExpectParsed carries the row out, so a
// new row in a table is a whole new case. Texts that must fail are plain strings handed to
// ParseColor directly, as they have no components to expect. The last test walks kCssColorNames
// itself and feeds each name back to the parser, which ties the table to the search over it.
struct Color {
    const char* text;
    int32_t red;
    int32_t green;
    int32_t blue;
};

void ExpectParsed(const Color& c)
{
    // -1 is no valid component, so one that ParseColor leaves unset fails its comparison even
    // where 0 is expected, as for "0,0,0".
    int32_t red = -1, green = -1, blue = -1;
    // ASSERT leaves only this helper, not the calling test, so after a refused text the caller's
    // loop goes on to the next row.
    ASSERT_TRUE(ParseColor(c.text, &red, &green, &blue)) << c.text;
    EXPECT_EQ(c.red, red) << c.text;
    EXPECT_EQ(c.green, green) << c.text;
    EXPECT_EQ(c.blue, blue) << c.text;
}

TEST(HostColors, TheFormsGiveTheirComponents)
{
    const Color cases[] = {
        {"10,20,30", 10, 20, 30},     // 1
        {"0,0,0", 0, 0, 0},
        {"255,255,255", 255, 255, 255},
        {"007,08,9", 7, 8, 9},        // 4: leading zeros, up to three digits
        {"#ff8000", 255, 128, 0},
        {"#FF8000", 255, 128, 0},     // 6: digits in either case
        {"#f80", 255, 136, 0},        // 7: each digit doubled
        {"#000", 0, 0, 0},
        {"#1a2B3c", 26, 43, 60},
        {"Red", 255, 0, 0},           // 10: names in any case
        {"DarkOrange", 255, 140, 0},
    };
    for (const Color& c : cases) ExpectParsed(c);
}

TEST(HostColors, OtherTextIsRefused)
{
    // Mostly near misses: "#ff80" has four digits where three or six are wanted, "ff8000" lacks
    // its #, "redd" runs on past a name.
    const char* refused[] = {
        "",            "256,0,0", "1,2",     "1,2,3,4", "-1,0,0", "1, 2, 3", "0001,0,0", "1,2,3 ",
        "#",           "#ff80",   "#ff80000", "#gg0000", "ff8000", "#ff 800", "redd",     "re d",
        "transparent", "rgb(1,2,3)", "aliceblueeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    };
    for (const char* text : refused) {
        // 7 is a mark that a stray write would replace: after the refused "256,0,0" red must still
        // be 7.
        int32_t red = 7, green = 7, blue = 7;
        EXPECT_FALSE(ParseColor(text, &red, &green, &blue)) << "'" << text << "'";
        EXPECT_EQ(7, red) << "'" << text << "' changed the colour";
    }
}

TEST(HostColors, NamesHaveTheValuesCssPublishes)
{
    // From the named colour table of CSS Color Module Level 4.
    const Color published[] = {
        {"aliceblue", 240, 248, 255},      {"aqua", 0, 255, 255},          {"black", 0, 0, 0},
        {"blanchedalmond", 255, 235, 205}, {"blue", 0, 0, 255},            {"chartreuse", 127, 255, 0},
        {"cornflowerblue", 100, 149, 237}, {"crimson", 220, 20, 60},       {"cyan", 0, 255, 255},
        {"darkgoldenrod", 184, 134, 11},   {"darkgray", 169, 169, 169},    {"darkgrey", 169, 169, 169},
        {"darkorange", 255, 140, 0},       {"darkslategray", 47, 79, 79},  {"deeppink", 255, 20, 147},
        {"fuchsia", 255, 0, 255},          {"gainsboro", 220, 220, 220},   {"gold", 255, 215, 0},
        {"gray", 128, 128, 128},           {"grey", 128, 128, 128},        {"green", 0, 128, 0},
        {"hotpink", 255, 105, 180},        {"indigo", 75, 0, 130},         {"lawngreen", 124, 252, 0},
        {"lightgoldenrodyellow", 250, 250, 210},                            {"lime", 0, 255, 0},
        {"magenta", 255, 0, 255},          {"maroon", 128, 0, 0},          {"mediumvioletred", 199, 21, 133},
        {"navajowhite", 255, 222, 173},    {"navy", 0, 0, 128},            {"olive", 128, 128, 0},
        {"orange", 255, 165, 0},           {"papayawhip", 255, 239, 213},  {"peru", 205, 133, 63},
        {"purple", 128, 0, 128},           {"rebeccapurple", 102, 51, 153}, {"red", 255, 0, 0},
        {"saddlebrown", 139, 69, 19},      {"silver", 192, 192, 192},      {"steelblue", 70, 130, 180},
        {"teal", 0, 128, 128},             {"tomato", 255, 99, 71},        {"white", 255, 255, 255},
        {"whitesmoke", 245, 245, 245},     {"yellow", 255, 255, 0},        {"yellowgreen", 154, 205, 50},
    };
    for (const Color& c : published) ExpectParsed(c);
}

TEST(HostColors, TheTableHoldsEachOfThe148NamesOnceAndFindsThemAll)
{
    EXPECT_EQ(148u, kCssColorNameCount);
    std::set<std::string> names;
    for (const CssColorName& entry : kCssColorNames) {
        // second is false for a name already in the set. Two equal rows would both pass the lookup
        // below, so only this catches them.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " is in the table twice";
        for (const char* c = entry.name; *c; ++c) EXPECT_TRUE(*c >= 'a' && *c <= 'z') << entry.name;
        // Each entry is found by its name, so the search's order holds.
        int32_t red = -1, green = -1, blue = -1;
        ASSERT_TRUE(ParseColor(entry.name, &red, &green, &blue)) << entry.name;
        EXPECT_EQ(entry.red, red) << entry.name;
        EXPECT_EQ(entry.green, green) << entry.name;
        EXPECT_EQ(entry.blue, blue) << entry.name;
    }
}

}  // namespace
