/*
 * Turns the pattern into one ink byte per pattern pixel and the fill colour into one pixel of the
 * drawable's format, then stamps that colour wherever the ink byte is not zero. PaintDrawable
 * expects a PatternInk already filled by LoadPatternInk and builds the FillPixel itself. Pixels go
 * from the drawable's buffer through one strip, where PaintArea changes them, to the shadow
 * buffer; the image itself changes only at the merge.
 */
#include "gimp/mesh_paint.h"

#include "gimp/mesh_texts.h"

#include <cstring>

ZqMeshStatus LoadPatternInk(const char* pattern, PatternInk& ink, const char** reason)
{
    // Cleared first, so that a failed load leaves a null ink pointer, which FreePatternInk
    // accepts.
    ink = PatternInk();
    ZqMeshPattern* loaded = nullptr;
    ZqMeshStatus status = zq_mesh_pattern_load(pattern, &loaded, reason);
    if (status != ZQ_MESH_DONE) return status;
    zq_mesh_pattern_size(loaded, &ink.width, &ink.height);
    // Both sides are widened before multiplying, since the product of two int32_t values can
    // overflow. g_try_malloc gives null where g_malloc would end the plug-in.
    ink.ink = static_cast<uint8_t*>(g_try_malloc(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height)));
    if (!ink.ink) {
        zq_mesh_pattern_free(loaded);
        *reason = zq_mesh_status_text(ZQ_MESH_NO_MEMORY);
        return ZQ_MESH_NO_MEMORY;
    }
    for (int32_t y = 0; y < ink.height; ++y)
        zq_mesh_pattern_ink_row(loaded, y, ink.ink + static_cast<size_t>(y) * static_cast<size_t>(ink.width));
    // The ink is a copy, so the library's pattern can go; the caller owns the copy until
    // FreePatternInk.
    zq_mesh_pattern_free(loaded);
    return ZQ_MESH_DONE;
}

void FreePatternInk(PatternInk& ink)
{
    g_free(ink.ink);
    // The pointer is nulled too, so that a second call frees nothing.
    ink = PatternInk();
}

int FillPixelFor(const Babl* format, const MeshValues& values, FillPixel& fill)
{
    fill = FillPixel();
    fill.pixel_bytes = babl_format_get_bytes_per_pixel(format);
    if (fill.pixel_bytes <= 0 || fill.pixel_bytes > static_cast<int>(sizeof fill.bytes)) return 0;
    const Babl* colour = babl_format_with_space("R'G'B'A u8", babl_format_get_space(format));
    const uint8_t source[4] = {values.red, values.green, values.blue, 255};
    babl_process(babl_fish(colour, format), source, fill.bytes, 1);
    // GIMP's formats keep alpha as their last component.
    const int components = babl_format_get_n_components(format);
    // Takes off one component's bytes for the alpha: 8-bit RGBA gives 4 - 4/4 = 3, float RGBA 16 -
    // 16/4 = 12.
    fill.colour_bytes = babl_format_has_alpha(format) ? fill.pixel_bytes - fill.pixel_bytes / components
                                                      : fill.pixel_bytes;
    return 1;
}

// One row: ink_row is the pattern row under it, x_start the pattern column of
// its first pixel. The colour size is a constant here, so that the copy of
// each ink pixel is a few moves.
template <int kColourBytes>
static void PaintRowOf(uint8_t* pixel, int width, int pixel_bytes, const uint8_t* ink_row, int32_t pattern_width,
                       int32_t x_start, const uint8_t* colour)
{
    int32_t px = x_start;
    for (int x = 0; x < width; ++x, pixel += pixel_bytes) {
        if (ink_row[px]) memcpy(pixel, colour, kColourBytes);
        // Wraps by comparison, which is cheaper than a remainder per pixel and needs x_start below
        // pattern_width: width 8 from column 6 runs 6, 7, 0, 1.
        if (++px == pattern_width) px = 0;
    }
}

static void PaintRowAnySize(uint8_t* pixel, int width, int pixel_bytes, const uint8_t* ink_row,
                            int32_t pattern_width, int32_t x_start, const uint8_t* colour, int colour_bytes)
{
    int32_t px = x_start;
    for (int x = 0; x < width; ++x, pixel += pixel_bytes) {
        if (ink_row[px]) memcpy(pixel, colour, static_cast<size_t>(colour_bytes));
        if (++px == pattern_width) px = 0;
    }
}

void PaintArea(uint8_t* pixels, size_t row_stride, int x0, int y0, int width, int height, const PatternInk& ink,
               const FillPixel& fill)
{
    // The remainder gives a valid column only for x0 of zero or more and a pattern that is not
    // empty; the row below relies on the same for y0.
    const int32_t x_start = x0 % ink.width;
    for (int row = 0; row < height; ++row) {
        uint8_t* line = pixels + row_stride * static_cast<size_t>(row);
        const uint8_t* ink_row = ink.ink + static_cast<size_t>((y0 + row) % ink.height) * static_cast<size_t>(ink.width);
        // The cases cover RGB at 8, 16 and 32 bits a component (3, 6, 12) and grey at the same
        // depths (1, 2, 4); other sizes take the slower loop.
        switch (fill.colour_bytes) {
        case 1: PaintRowOf<1>(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes); break;
        case 2: PaintRowOf<2>(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes); break;
        case 3: PaintRowOf<3>(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes); break;
        case 4: PaintRowOf<4>(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes); break;
        case 6: PaintRowOf<6>(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes); break;
        case 12: PaintRowOf<12>(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes); break;
        default:
            PaintRowAnySize(line, width, fill.pixel_bytes, ink_row, ink.width, x_start, fill.bytes,
                            fill.colour_bytes);
        }
    }
}

// Progress goes to GIMP through a call each time: every hundredth part only.
struct ProgressShare {
    double total;
    double done;
    double reported;
};

// The step must be in the unit of the total; PaintDrawable counts rows in both. With 10000 rows
// and strips of 64, the first step reaches 0.0064 and is held back, the second reaches 0.0128 and
// is reported. The test against 1.0 lets the last step through however small it is.
static void AddProgress(ProgressShare& share, double pixels)
{
    share.done += pixels;
    double fraction = share.done / share.total;
    if (fraction - share.reported >= 0.01 || fraction >= 1.0) {
        gimp_progress_update(fraction);
        share.reported = fraction;
    }
}

int PaintDrawable(gint32 drawable, const PatternInk& ink, const MeshValues& values)
{
    gint x = 0, y = 0, width = 0, height = 0;
    // Nothing of the selection on this drawable: nothing to change.
    if (!gimp_drawable_mask_intersect(drawable, &x, &y, &width, &height)) return 1;
    const Babl* format = gimp_drawable_get_format(drawable);
    FillPixel fill;
    // Checked before the progress bar and the buffers exist, so this return has nothing to
    // release.
    if (!FillPixelFor(format, values, fill)) return 0;

    gimp_progress_init(kProgressLabel);
    GeglBuffer* source = gimp_drawable_get_buffer(drawable);
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
    // Strips of whole tile rows, read and written each in one go: memory stays
    // at one strip, and the shadow's tiles are written whole, never fetched.
    const int strip_height = gimp_tile_height();
    // Rows lie in the strip without padding, which is the layout GEGL_AUTO_ROWSTRIDE assumes in
    // both transfers below.
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(fill.pixel_bytes);
    auto* strip = static_cast<uint8_t*>(g_try_malloc(row_bytes * static_cast<size_t>(strip_height)));
    if (!strip) {
        g_object_unref(source);
        g_object_unref(shadow);
        gimp_progress_end();
        return 0;
    }
    ProgressShare share = {static_cast<double>(height), 0, 0};
    for (int top = y; top < y + height;) {
        // The first strip ends on a tile boundary, so that the others are whole.
        int rows = strip_height - (top % strip_height);
        // With tiles of 64 and a selection of rows 100 to 199, the strips are 28, 64 and 8 rows
        // high.
        if (rows > y + height - top) rows = y + height - top;
        const GeglRectangle area = {x, top, width, rows};
        gegl_buffer_get(source, &area, 1.0, format, strip, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
        PaintArea(strip, row_bytes, x, top, width, rows, ink, fill);
        gegl_buffer_set(shadow, &area, 0, format, strip, GEGL_AUTO_ROWSTRIDE);
        AddProgress(share, rows);
        top += rows;
    }
    g_free(strip);
    g_object_unref(source);
    // Released before the merge, so that the tiles written have reached GIMP when it reads the
    // shadow.
    g_object_unref(shadow);

    gint32 image = gimp_item_get_image(drawable);
    gimp_image_undo_group_start(image);
    gimp_drawable_merge_shadow(drawable, TRUE);
    gimp_image_undo_group_end(image);
    gimp_drawable_update(drawable, x, y, width, height);
    gimp_progress_end();
    return 1;
}
