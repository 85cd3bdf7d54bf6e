// The pattern sheet natively: the names drawn with FreeType in Liberation
// Sans, the metric twin of the dialog's Arial, which the Windows host asks
// for and gets under Wine, so that both hosts write the same sheet pixel for
// pixel: the same size, black and white (the font's own table of sizes turns
// grey levels off at this one), and placed as DrawText places them: one line,
// centred across and down in its band, cut with "..." when too wide, clipped
// to the band, black on what is there.
#include "host/platform/sheet_text.h"

#include "host/base/report.h"
#include "host/patterns/pattern_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

// The dialog's font: Arial at 10 points on a 96 dots-per-inch screen, whose
// height Windows asks for as -MulDiv(10, 96, 72): 13 pixels to the em.
constexpr int kLabelPixelsPerEm = 13;
constexpr char kLabelFamily[] = "Liberation Sans";
// Where Debian's fonts-liberation puts it, should fontconfig not know it.
constexpr char kLabelFontFile[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

struct SheetFont {
    FT_Library library;
    FT_Face face;
    int ascent;  // pixels above the baseline, as Windows' text metrics have them
    int height;  // ascent and descent
};

// The font's file from fontconfig, when what it matches really is the family
// (fontconfig gives its nearest font for any name); else the Debian path.
static int FindLabelFont(char (&path)[PATH_MAX])
{
    path[0] = '\0';
    if (FcInit()) {
        FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans:style=Regular"));
        FcPattern* match = nullptr;
        if (wanted) {
            FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
            FcDefaultSubstitute(wanted);
            FcResult result = FcResultNoMatch;
            match = FcFontMatch(nullptr, wanted, &result);
        }
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            !strcmp(reinterpret_cast<const char*>(family), kLabelFamily) &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            snprintf(path, sizeof path, "%s", reinterpret_cast<const char*>(file));
        if (match) FcPatternDestroy(match);
        if (wanted) FcPatternDestroy(wanted);
        FcFini();
    }
    if (!path[0] && access(kLabelFontFile, R_OK) == 0) snprintf(path, sizeof path, "%s", kLabelFontFile);
    return path[0] != '\0';
}

static void CloseSheetFont(SheetFont* font)
{
    if (font->face) FT_Done_Face(font->face);
    if (font->library) FT_Done_FreeType(font->library);
    memset(font, 0, sizeof *font);
}

static int OpenSheetFont(SheetFont* font)
{
    memset(font, 0, sizeof *font);
    char path[PATH_MAX];
    if (!FindLabelFont(path)) {
        ReportError("cannot draw the names on the sheet: the font %s is not installed (Debian's fonts-liberation).",
                    kLabelFamily);
        return 0;
    }
    if (FT_Init_FreeType(&font->library) || FT_New_Face(font->library, path, 0, &font->face) ||
        FT_Set_Pixel_Sizes(font->face, 0, kLabelPixelsPerEm)) {
        ReportError("cannot draw the names on the sheet: FreeType cannot use the font file '%s'.", path);
        CloseSheetFont(font);
        return 0;
    }
    // Windows takes a TrueType font's ascent and descent from its OS/2 table's
    // usWinAscent and usWinDescent, scaled to the size and rounded.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font->face, FT_SFNT_OS2));
    int units = font->face->units_per_EM;
    if (os2 && units > 0) {
        font->ascent = (os2->usWinAscent * kLabelPixelsPerEm + units / 2) / units;
        font->height = font->ascent + (os2->usWinDescent * kLabelPixelsPerEm + units / 2) / units;
    } else {
        font->ascent = static_cast<int>(font->face->size->metrics.ascender >> 6);
        font->height = font->ascent - static_cast<int>(font->face->size->metrics.descender >> 6);
    }
    return 1;
}

// The text's characters: UTF-8 as Linux names are spelled, a byte that is no
// part of it taken as the Latin-1 character of its value.
static std::vector<FT_ULong> CharactersOf(const char* text)
{
    std::vector<FT_ULong> characters;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // Continuation bytes after a lead byte: 1 for 0xC2..0xDF, 2 for 0xE0..0xEF, 3 for 0xF0..0xF4.
        int follow = *p >= 0xC2 && *p <= 0xDF ? 1 : *p >= 0xE0 && *p <= 0xEF ? 2 : *p >= 0xF0 && *p <= 0xF4 ? 3 : 0;
        FT_ULong code = *p & (0x3Fu >> follow);
        int i = 1;
        while (i <= follow && (p[i] & 0xC0) == 0x80) code = code << 6 | (p[i++] & 0x3Fu);
        if (follow > 0 && i > follow) {
            characters.push_back(code);
            p += i;
        } else {
            characters.push_back(*p);
            ++p;
        }
    }
    return characters;
}

// A character's advance in whole pixels (rounded up) with the hinting given.
// The Windows host's text under Wine, which this one reproduces pixel for
// pixel, is measured (for centring and for "...") with the font hinted for
// grey levels, and laid out and drawn hinted for black and white, as the
// font's own table of sizes asks for at this one.
static int AdvanceOf(const SheetFont& font, FT_ULong character, FT_Int32 hinting)
{
    if (FT_Load_Char(font.face, character, hinting | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH)) return 0;
    return static_cast<int>((font.face->glyph->metrics.horiAdvance + 63) >> 6);
}

static int MeasuredAdvanceOf(const SheetFont& font, FT_ULong character)
{
    return AdvanceOf(font, character, FT_LOAD_TARGET_NORMAL);
}

static int MeasuredWidthOf(const SheetFont& font, const std::vector<FT_ULong>& characters)
{
    int width = 0;
    for (FT_ULong character : characters) width += MeasuredAdvanceOf(font, character);
    return width;
}

// The characters that fit across width: all of them, or as many as fit with
// "..." after them.
static std::vector<FT_ULong> FittedLine(const SheetFont& font, std::vector<FT_ULong> characters, int width)
{
    if (MeasuredWidthOf(font, characters) <= width) return characters;
    const std::vector<FT_ULong> ellipsis = {'.', '.', '.'};
    int room = width - MeasuredWidthOf(font, ellipsis);
    std::vector<FT_ULong> line;
    int used = 0;
    for (FT_ULong character : characters) {
        int advance = MeasuredAdvanceOf(font, character);
        if (used + advance > room) break;
        used += advance;
        line.push_back(character);
    }
    line.insert(line.end(), ellipsis.begin(), ellipsis.end());
    return line;
}

// Blackens the glyph's set pixels (a one-bit bitmap, first pixel in the high
// bit) inside the clip.
static void DrawGlyph(const FT_Bitmap& bitmap, int left, int top, SheetRect clip, SheetPixels sheet)
{
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        int row = top + static_cast<int>(y);
        if (row < clip.top || row >= clip.bottom || row < 0 || row >= sheet.height) continue;
        const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* pixels = sheet.pixels + static_cast<size_t>(row) * sheet.stride;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            int column = left + static_cast<int>(x);
            if (column < clip.left || column >= clip.right || column < 0 || column >= sheet.width) continue;
            if ((bits[x >> 3] >> (7 - (x & 7))) & 1) memset(pixels + 3 * static_cast<size_t>(column), 0, 3);
        }
    }
}

static void DrawLabel(const SheetFont& font, SheetRect rect, const char* text, SheetPixels sheet)
{
    std::vector<FT_ULong> line = FittedLine(font, CharactersOf(text), rect.right - rect.left);
    // A line measured wider than it is drawn spills over the band's right
    // edge and is clipped there, as on Windows.
    int x = rect.left + (rect.right - rect.left - MeasuredWidthOf(font, line)) / 2;
    // Half the band less half the line, each halved on its own, as DrawText has it.
    int baseline = rect.top + (rect.bottom - rect.top) / 2 - font.height / 2 + font.ascent;
    for (FT_ULong character : line) {
        int advance = AdvanceOf(font, character, FT_LOAD_TARGET_MONO);
        if (!FT_Load_Char(font.face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) {
            const FT_GlyphSlot glyph = font.face->glyph;
            DrawGlyph(glyph->bitmap, x + glyph->bitmap_left, baseline - glyph->bitmap_top, rect, sheet);
        }
        x += advance;
    }
}

int WritePatternSheet(const char* path, SheetTile* tiles, int32_t count, int32_t red, int32_t green,
                      int32_t blue)
{
    SheetLayout layout = LayoutSheet(count);
    SheetFont font;
    if (!OpenSheetFont(&font)) return 0;
    size_t stride = 3 * static_cast<size_t>(layout.width);
    SheetPixels sheet = {static_cast<uint8_t*>(malloc(stride * static_cast<size_t>(layout.height))), stride,
                         layout.width, layout.height};
    int written = 0;
    if (!sheet.pixels) {
        ReportError("not enough memory for a sheet of %d x %d pixels.", layout.width, layout.height);
    } else {
        PaintSheet(layout, tiles, red, green, blue, sheet);
        for (int32_t i = 0; i < count; ++i) {
            DrawLabel(font, LabelRectOf(layout, i), tiles[i].name, sheet);
            if (!tiles[i].painted) DrawLabel(font, SwatchRectOf(layout, i), "unreadable", sheet);
        }
        written = WriteSheetPng(path, sheet);
    }
    free(sheet.pixels);
    CloseSheetFont(&font);
    return written;
}
