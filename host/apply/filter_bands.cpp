#include "host/apply/filter_bands.h"

int32_t BandRowsFor(int32_t width, int32_t pattern_height, int64_t pixel_bytes, int32_t rows_most)
{
    if (pattern_height < 1 || width < 1) return 0;
    int64_t rows = pixel_bytes / (3 * int64_t{width});
    if (rows > rows_most) rows = rows_most;
    rows -= rows % pattern_height;
    // A pattern taller than the limits: one of its heights a band.
    return rows < pattern_height ? pattern_height : static_cast<int32_t>(rows);
}

// The band being run on this thread: FilterProc's callbacks carry no
// context, so the band's first row is found here.
struct RunningBand {
    const FilterBands* bands;
    int32_t first_row;
};
static thread_local const RunningBand* running_band = nullptr;

// The band's row as the image numbers it; a row far outside the band (a
// plug-in that misbehaves) stays outside the image rather than wrapping.
static int32_t ImageRowOf(int32_t band_row)
{
    int64_t row = int64_t{band_row} + running_band->first_row;
    return row > INT32_MAX ? INT32_MAX : static_cast<int32_t>(row);
}

static int ZQ_MESH_CDECL ReadBandRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra)
{
    return running_band->bands->read_row(ImageRowOf(row), x_first, x_last, pixels, extra);
}

static int ZQ_MESH_CDECL WriteBandRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra)
{
    return running_band->bands->write_row(ImageRowOf(row), x_first, x_last, pixels, extra);
}

int RunFilterInBands(const FilterBands& bands)
{
    const int32_t band_rows = bands.band_rows > 0 && bands.band_rows < bands.height ? bands.band_rows : bands.height;
    // An image without rows is still one call, which reports its end.
    int32_t first_row = 0;
    do {
        const int32_t rows = bands.height - first_row < band_rows ? bands.height - first_row : band_rows;
        if (!bands.band_begins(bands.context, first_row, rows)) return 1;
        RunningBand band = {&bands, first_row};
        running_band = &band;
        FilterImageInfo info = {bands.width, rows};
        RowProc write_cell = WriteBandRow;
        RowProc read_cell = ReadBandRow;
        int ran = bands.filter(bands.window, &info, &write_cell, &read_cell, bands.settings_dir);
        running_band = nullptr;
        if (!ran) return 0;
        first_row += rows;
    } while (first_row < bands.height);
    return 1;
}
