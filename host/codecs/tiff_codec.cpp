// TIFF: read and written row by row through libtiff, over the host's input
// and sink (libtiff's client procedures), never a file of its own.
//
// Reading: any page (directory) of the file. libtiff undoes every compression it knows
// and hands over the samples as stored; they are converted here into the
// host's pixel formats: grey and colour keep 16 bits when they have them
// (1, 2 and 4 bits become 8) and their alpha (an associated alpha is taken
// out of the colour); a palette and CMYK become 8-bit colour, without alpha.
// Strips are read a row at a time;
// tiles a row of tiles at a time; separate colour planes a strip of each
// plane at a time. The rarer colour kinds (YCbCr without JPEG compression,
// LogLuv, old-style JPEG) go through libtiff's own conversion to RGBA, a
// strip or a row of tiles at a time; it multiplies colour by an unassociated
// alpha, which these kinds seldom carry.
#include "host/codecs/format_codecs.h"

#include "host/codecs/exif.h"
#include "host/codecs/metadata_chunks.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// libtiff's messages go to the reader's or writer's text, never to stderr:
// the first error is kept, warnings are dropped, except the one that says a
// tag's value could not be read: libtiff then goes on without the tag, but
// the value lies past the end of a file that is cut short.
struct TiffMessages {
    char first_error[kReasonSize];
    int tag_missing;
};

// The name libtiff is given for the file; most of its messages start with it.
constexpr char kTiffFileName[] = "TIFF file";

static int KeepTiffError(TIFF*, void* user_data, const char*, const char* format, va_list arguments)
{
    TiffMessages* messages = static_cast<TiffMessages*>(user_data);
    if (messages->first_error[0]) return 1;
    char text[kReasonSize];
    vsnprintf(text, sizeof text, format, arguments);
    // The file's name is the host's to give.
    const char* start = text;
    size_t name_length = sizeof kTiffFileName - 1;
    if (strncmp(text, kTiffFileName, name_length) == 0 && strncmp(text + name_length, ": ", 2) == 0)
        start += name_length + 2;
    snprintf(messages->first_error, sizeof messages->first_error, "%s", start);
    LowerFirstLetter(messages->first_error);
    return 1;
}

static int NoteTiffWarning(TIFF*, void* user_data, const char*, const char* format, va_list)
{
    static const char kTagNotRead[] = "IO error during reading of";
    if (strncmp(format, kTagNotRead, sizeof kTagNotRead - 1) == 0)
        static_cast<TiffMessages*>(user_data)->tag_missing = 1;
    return 1;
}

// libtiff's file, for reading: the host's input, from which every read
// copies; for writing: positioned writes into the sink, the file's size
// being the end of the furthest write.
struct TiffFile {
    ImageInput* input;  // reading
    ImageSink sink;     // writing
    uint64_t position;
    uint64_t size;
    int failed;         // a read or write of the system failed
    char why[kReasonSize];
};

static tmsize_t ReadTiffFile(thandle_t handle, void* to, tmsize_t wanted)
{
    TiffFile* file = static_cast<TiffFile*>(handle);
    // Writing: what was written is read back, never past its end.
    if (!file->input) {
        if (wanted < 0 || file->position > file->size || static_cast<uint64_t>(wanted) > file->size - file->position ||
            !file->sink.read_at(file->sink.context, file->position, static_cast<uint8_t*>(to), static_cast<size_t>(wanted)))
            return -1;
        file->position += static_cast<uint64_t>(wanted);
        return wanted;
    }
    size_t got = 0;
    if (!file->input || wanted < 0 || !SeekImageInput(file->input, file->position) ||
        !ReadImageInput(file->input, static_cast<uint8_t*>(to), static_cast<size_t>(wanted), &got, file->why)) {
        file->failed = file->input != nullptr;
        return -1;
    }
    file->position += got;
    return static_cast<tmsize_t>(got);
}

static tmsize_t WriteTiffFile(thandle_t handle, void* from, tmsize_t count)
{
    TiffFile* file = static_cast<TiffFile*>(handle);
    if (file->input || count < 0 || file->failed) return -1;
    if (!file->sink.write_at(file->sink.context, file->position, static_cast<const uint8_t*>(from),
                             static_cast<size_t>(count))) {
        file->failed = 1;
        return -1;
    }
    file->position += static_cast<uint64_t>(count);
    if (file->position > file->size) file->size = file->position;
    return count;
}

static toff_t SeekTiffFile(thandle_t handle, toff_t offset, int whence)
{
    TiffFile* file = static_cast<TiffFile*>(handle);
    uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
    // Reading goes no further than the file's end; writing may leave a gap.
    uint64_t position = base + offset;
    if (position < base || (file->input && position > file->size)) return static_cast<toff_t>(-1);
    file->position = position;
    return position;
}

static int CloseTiffFile(thandle_t) { return 0; }

static toff_t SizeOfTiffFile(thandle_t handle) { return static_cast<TiffFile*>(handle)->size; }

static int MapTiffFile(thandle_t, void**, toff_t*) { return 0; }
static void UnmapTiffFile(thandle_t, void*, toff_t) {}

// Opens the file with the messages routed to messages. Mode "rm" reads
// without asking for a mapping, so that libtiff copies only what it reads.
static TIFF* OpenTiff(TiffFile* file, const char* mode, TiffMessages* messages)
{
    // A few of libtiff's messages go to the process-wide handlers, which
    // would print them on stderr; set once, as files open on several threads.
    static std::once_flag handlers_cleared;
    std::call_once(handlers_cleared, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffError, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, NoteTiffWarning, messages);
    TIFF* tiff = TIFFClientOpenExt(kTiffFileName, mode, file, ReadTiffFile, WriteTiffFile, SeekTiffFile,
                                   CloseTiffFile, SizeOfTiffFile, MapTiffFile, UnmapTiffFile, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// --- Reading ---------------------------------------------------------------

enum TiffColors { kTiffGrey, kTiffWhiteIsZero, kTiffPalette, kTiffRgb, kTiffCmyk, kTiffThroughRgba };

struct TiffReader {
    TiffFile file;
    const ImageReading* reading;
    TIFF* tiff;
    TiffMessages messages;
    TiffColors colors;
    uint32_t width;
    uint32_t height;
    unsigned bits;         // per sample: 1, 2, 4, 8 or 16
    unsigned samples;      // per pixel, extra samples included
    int alpha_sample;      // the alpha's index among a pixel's samples; -1 for none
    int associated;        // the colour is multiplied by the alpha
    PixelFormat pixels;    // what the rows are converted into
    int32_t pages;         // directories in the file
    int separate_planes;   // each sample in a plane of its own
    int tiled;
    uint32_t block_height;  // rows of a strip or tile (separate planes or tiles)
    uint32_t block_first;   // first image row held in the blocks
    uint32_t block_rows;    // rows held; 0 before the first block
    size_t block_stride;    // bytes from one row of a block to the next
    uint8_t* blocks[4];     // one per plane (only [0] when the samples are contiguous)
    uint8_t* tile;          // one tile, on its way into the block
    uint8_t* samples_row;   // one row of contiguous samples
    TIFFRGBAImage rgba;     // libtiff's conversion, for kTiffThroughRgba
    int rgba_begun;
    uint32_t* raster;       // its rows (block_height of them), each pixel red in the low byte
    uint8_t palette[3][65536];  // red, green, blue per palette index
};

static TiffReader* TiffOf(ImageReader* reader) { return reinterpret_cast<TiffReader*>(reader); }

static int TiffFailure(const TiffReader& reader, char (&why)[kReasonSize])
{
    if (reader.file.failed) SetReason(why, "the file could not be read: %s", reader.file.why);
    else if (reader.messages.first_error[0])
        SetReason(why, "the file is damaged or cut short: %s", reader.messages.first_error);
    else SetReason(why, "the file is damaged or cut short");
    return 0;
}

static double TiffDpi(TIFF* tiff, ttag_t tag)
{
    float resolution = 0.0f;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tiff, tag, &resolution)) return 0.0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    switch (unit) {
    case RESUNIT_INCH: return UsableDpi(resolution);
    case RESUNIT_CENTIMETER: return DpiFromPerCentimetre(resolution);
    default: return 0.0;  // an aspect ratio only
    }
}

// Palette entries are 16 bits; some old writers store 8-bit values in them,
// which shows as no entry above 255.
static int ReadTiffPalette(TiffReader* reader)
{
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(reader->tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return 0;
    size_t entries = size_t{1} << reader->bits;
    int shift = 0;
    for (size_t i = 0; i < entries; ++i)
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255) shift = 8;
    for (size_t i = 0; i < entries; ++i) {
        reader->palette[0][i] = static_cast<uint8_t>(red[i] >> shift);
        reader->palette[1][i] = static_cast<uint8_t>(green[i] >> shift);
        reader->palette[2][i] = static_cast<uint8_t>(blue[i] >> shift);
    }
    return 1;
}

// Which colours the samples hold, and whether this reader converts them;
// 0 with a reason for the forms it does not.
static int ChooseTiffColors(TiffReader* reader, char (&why)[kReasonSize])
{
    TIFF* tiff = reader->tiff;
    uint16_t photometric = 0;
    uint16_t sample_format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sample_format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = reader->samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    int converted_here = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
                         photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_RGB ||
                         photometric == PHOTOMETRIC_SEPARATED ||
                         (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG);
    // libtiff's conversion of L*a*b* is far from what colour-managed readers
    // show (by up to a fifth of the range), so it is not used.
    if (photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ICCLAB ||
        photometric == PHOTOMETRIC_ITULAB)
        return SetReason(why, "TIFF files in CIE L*a*b* are not supported");
    if (!converted_here) {
        char message[1024];
        if (!TIFFRGBAImageOK(tiff, message))
            return SetReason(why, "TIFF files of colour kind %u are not supported", photometric);
        reader->colors = kTiffThroughRgba;
        return 1;
    }
    if (sample_format != SAMPLEFORMAT_UINT && sample_format != SAMPLEFORMAT_VOID)
        return SetReason(why, "TIFF files with signed or floating-point samples are not supported");
    if (reader->bits != 1 && reader->bits != 2 && reader->bits != 4 && reader->bits != 8 &&
        reader->bits != 16)
        return SetReason(why, "TIFF files with %u bits a sample are not supported", reader->bits);
    unsigned needed = 1;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: reader->colors = kTiffGrey; break;
    case PHOTOMETRIC_MINISWHITE: reader->colors = kTiffWhiteIsZero; break;
    case PHOTOMETRIC_PALETTE:
        reader->colors = kTiffPalette;
        if (!ReadTiffPalette(reader)) return SetReason(why, "the file is damaged: its palette is missing");
        break;
    case PHOTOMETRIC_RGB:
        reader->colors = kTiffRgb;
        needed = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        // JPEG-compressed colour is stored as YCbCr; libjpeg gives it as RGB.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        reader->colors = kTiffRgb;
        needed = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t ink_set = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &ink_set);
        if (ink_set != INKSET_CMYK) return SetReason(why, "TIFF files with inks other than CMYK are not supported");
        if (reader->bits != 8) return SetReason(why, "%u-bit CMYK is not supported", reader->bits);
        reader->colors = kTiffCmyk;
        needed = 4;
        break;
    }
    }
    if (reader->samples < needed)
        return SetReason(why, "the file is damaged: %u samples a pixel are too few", reader->samples);
    if (reader->separate_planes && (reader->bits < 8 || reader->samples > 4))
        return SetReason(why, "this TIFF layout of separate planes is not supported");
    return 1;
}

// a × b, or 0 when it does not fit 64 bits (a hostile file's sizes can be
// that large; a buffer of 0 bytes is refused).
static uint64_t CheckedProduct(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? 0 : product;
}

// The first extra sample is alpha when the file says so, or says nothing of
// it (as writers of grey and alpha or RGBA often leave it).
static void FindTiffAlpha(TiffReader* reader, unsigned colour_samples)
{
    reader->alpha_sample = -1;
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (reader->samples <= colour_samples) return;
    int given = TIFFGetField(reader->tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0;
    uint16_t kind = given ? kinds[0] : EXTRASAMPLE_UNSPECIFIED;
    if (kind == EXTRASAMPLE_UNSPECIFIED && reader->samples != colour_samples + 1) return;
    reader->alpha_sample = static_cast<int>(colour_samples);
    reader->associated = kind == EXTRASAMPLE_ASSOCALPHA;
}

// The host's pixels for the colour kind, its depth and its alpha.
static void ChooseTiffPixels(TiffReader* reader)
{
    int deep = reader->bits == 16;
    switch (reader->colors) {
    case kTiffGrey:
    case kTiffWhiteIsZero:
        FindTiffAlpha(reader, 1);
        reader->pixels = {reader->alpha_sample >= 0 ? 2 : 1, deep ? 16 : 8};
        break;
    case kTiffRgb:
        FindTiffAlpha(reader, 3);
        reader->pixels = {reader->alpha_sample >= 0 ? 4 : 3, deep ? 16 : 8};
        break;
    case kTiffPalette:
    case kTiffCmyk:
    case kTiffThroughRgba:
        reader->alpha_sample = -1;
        reader->pixels = kBgr8;
        break;
    }
}

// Allocates bytes, none when the count is 0 or does not fit, nor above what
// the reading allows; 0 with a reason when not.
static int AllocateTiffBuffer(const TiffReader& reader, uint64_t bytes, uint8_t** buffer, char (&why)[kReasonSize])
{
    *buffer = nullptr;
    if (!MayHoldWhole(*reader.reading, bytes, "a strip or tile of it", why)) return 0;
    *buffer = bytes > 0 && bytes <= SIZE_MAX / 2 ? static_cast<uint8_t*>(malloc(static_cast<size_t>(bytes))) : nullptr;
    return *buffer ? 1 : SetReason(why, "not enough memory for a row of the image");
}

// Starts libtiff's conversion, in a band of the height of a strip or tile.
static int PrepareTiffRgba(TiffReader* reader, char (&why)[kReasonSize])
{
    TIFF* tiff = reader->tiff;
    char message[1024];
    if (!TIFFRGBAImageBegin(&reader->rgba, tiff, 1, message))
        return SetReason(why, "the file is damaged: %s", message);
    reader->rgba_begun = 1;
    // Rows in the order stored, as for every other form: the orientation tag
    // is not applied.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    reader->rgba.req_orientation = orientation;
    uint32_t band = 0;
    if (reader->tiled) TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    else TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    if (band == 0 || band > reader->height) band = reader->height;
    reader->block_height = band;
    uint8_t* raster = nullptr;
    if (!AllocateTiffBuffer(*reader, CheckedProduct(uint64_t{4} * reader->width, band), &raster, why)) return 0;
    reader->raster = reinterpret_cast<uint32_t*>(raster);
    return 1;
}

// Sets up the buffers each layout needs: a row of contiguous samples for
// every layout; for tiles or separate planes also a block of rows per plane.
static int PrepareTiffBuffers(TiffReader* reader, char (&why)[kReasonSize])
{
    TIFF* tiff = reader->tiff;
    if (reader->colors == kTiffThroughRgba) return PrepareTiffRgba(reader, why);
    unsigned planes = reader->separate_planes ? reader->samples : 1;
    unsigned samples_per_plane = reader->separate_planes ? 1 : reader->samples;
    // Samples of one row, contiguous, with room for a last tile that sticks out.
    uint64_t row_samples = uint64_t{reader->width} * reader->samples;
    if (reader->tiled) {
        uint32_t tile_width = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &reader->block_height);
        uint64_t tile_row_bits = uint64_t{tile_width} * samples_per_plane * reader->bits;
        uint64_t tile_bytes = TIFFTileSize64(tiff);
        uint64_t tiles_across = tile_width ? (uint64_t{reader->width} + tile_width - 1) / tile_width : 0;
        uint64_t block_stride = CheckedProduct(tiles_across, tile_row_bits / 8);
        if (tile_width == 0 || reader->block_height == 0 || tile_row_bits % 8 != 0 || tile_bytes == 0 ||
            tile_bytes != CheckedProduct(tile_row_bits / 8, reader->block_height) || block_stride == 0 ||
            block_stride > SIZE_MAX / 2)
            return SetReason(why, "the file is damaged: its tile size is not usable");
        reader->block_stride = static_cast<size_t>(block_stride);
        row_samples = CheckedProduct(tiles_across * tile_width, reader->samples);
        // Only the rows of a tile that lie in the image are decoded: a tile
        // taller than the image costs no more than the image's rows.
        if (reader->block_height > reader->height) reader->block_height = reader->height;
        tile_bytes = CheckedProduct(tile_row_bits / 8, reader->block_height);
        if (!AllocateTiffBuffer(*reader, tile_bytes, &reader->tile, why)) return 0;
    } else if (reader->separate_planes) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &reader->block_height);
        if (reader->block_height > reader->height) reader->block_height = reader->height;
        reader->block_stride = static_cast<size_t>(TIFFScanlineSize64(tiff));
    }
    if (reader->tiled || reader->separate_planes) {
        if (reader->block_stride == 0) return SetReason(why, "the file is damaged: its rows are empty");
        for (unsigned plane = 0; plane < planes; ++plane)
            if (!AllocateTiffBuffer(*reader, CheckedProduct(reader->block_stride, reader->block_height),
                                    &reader->blocks[plane], why))
                return 0;
    }
    uint64_t row_bytes = (CheckedProduct(row_samples, reader->bits) + 7) / 8;
    if (!reader->tiled && !reader->separate_planes) {
        // libtiff decodes a scanline of its own size into this buffer.
        uint64_t scanline = TIFFScanlineSize64(tiff);
        if (scanline < row_bytes) return SetReason(why, "the file is damaged: its rows are too short");
        row_bytes = scanline;
    }
    return AllocateTiffBuffer(*reader, row_bytes, &reader->samples_row, why);
}

// libtiff reads the pointer to the next page only when it can, and takes a
// missing one for "no more pages"; a file cut there ends inside the first
// page's directory, which is checked here: the entry count at its offset,
// the entries, the pointer.
static int TiffDirectoryIsWhole(TiffReader* reader)
{
    TIFF* tiff = reader->tiff;
    uint64_t offset = TIFFCurrentDirOffset(tiff);
    int big = TIFFIsBigTIFF(tiff);
    size_t count_size = big ? 8 : 2;
    uint64_t size = reader->file.size;
    char why[kReasonSize];
    if (offset > size || count_size > size - offset) return 0;
    const uint8_t* bytes = ImageInputBytes(reader->file.input, offset, count_size, why);
    if (!bytes) return 0;
    uint64_t count = 0;
    for (size_t i = 0; i < count_size; ++i)
        count |= uint64_t{bytes[i]} << (8 * (TIFFIsBigEndian(tiff) ? count_size - 1 - i : i));
    uint64_t entry_size = big ? 20 : 12;
    uint64_t pointer_size = big ? 8 : 4;
    // Each term is checked against the size first, so that nothing wraps.
    return count <= size / entry_size && offset + count_size + count * entry_size + pointer_size <= size;
}

// The compressions a writer chooses among, by libtiff's codes.
struct TiffCompressionCode {
    TiffCompression compression;
    uint16_t code;
};

static const TiffCompressionCode kTiffCompressionCodes[] = {
    {kTiffUncompressed, COMPRESSION_NONE},
    {kTiffLzw, COMPRESSION_LZW},
    {kTiffDeflate, COMPRESSION_ADOBE_DEFLATE},
    {kTiffDeflate, COMPRESSION_DEFLATE},
    {kTiffPackBits, COMPRESSION_PACKBITS},
};

// kTiffAsInput for one a writer does not choose (JPEG, CCITT, LZMA, …).
static TiffCompression TiffCompressionOf(uint16_t code)
{
    for (const TiffCompressionCode& entry : kTiffCompressionCodes)
        if (entry.code == code) return entry.compression;
    return kTiffAsInput;
}

static uint16_t TiffCodeOf(TiffCompression compression)
{
    for (const TiffCompressionCode& entry : kTiffCompressionCodes)
        if (entry.compression == compression) return entry.code;
    return COMPRESSION_NONE;
}

// Gives back what one page's reading held.
static void FreeTiffPage(TiffReader* reader)
{
    if (reader->rgba_begun) TIFFRGBAImageEnd(&reader->rgba);
    reader->rgba_begun = 0;
    free(reader->raster);
    for (uint8_t*& block : reader->blocks) {
        free(block);
        block = nullptr;
    }
    free(reader->tile);
    free(reader->samples_row);
    reader->raster = nullptr;
    reader->tile = nullptr;
    reader->samples_row = nullptr;
    reader->block_rows = 0;
}

// How many bytes of samples one byte of a compression can give at the most;
// 0 where no bound is drawn (LZMA, Zstandard, WebP and the rarer ones).
static uint64_t TiffLargestRatio(uint16_t compression, uint64_t row_bytes)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;     // 2 bytes repeat one up to 128 times
    case COMPRESSION_LZW: return 4096;        // a code of 9 bits or more stands for at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PIXARLOG: return 1032;   // deflate's
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return 8 * row_bytes;  // a row takes a bit at the least
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 512;       // a block of 64 samples takes a bit at the least
    default: return 0;
    }
}

// A page's strips or tiles lie within the file and hold, by their
// compression's largest ratio, no fewer bytes than the samples they claim.
static int CheckTiffClaim(TiffReader* reader, char (&why)[kReasonSize])
{
    TIFF* tiff = reader->tiff;
    const uint64_t size = reader->file.size;
    const uint64_t strips = reader->tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // Each strip but a lone one has its offset and count stored in the file.
    if (strips == 0 || (strips > 1 && strips > size / 8)) return RefuseClaim(reader->width, reader->height, size, why);
    uint64_t stored = 0;
    for (uint64_t strip = 0; strip < strips; ++strip) {
        uint64_t bytes = TIFFGetStrileByteCount(tiff, static_cast<uint32_t>(strip));
        stored += bytes < size ? bytes : size;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint64_t row_bytes = TIFFScanlineSize64(tiff);
    uint64_t ratio = TiffLargestRatio(compression, row_bytes);
    uint64_t planes = reader->separate_planes ? reader->samples : 1;
    uint64_t claimed = CheckedProduct(CheckedProduct(row_bytes, reader->height), planes);
    // A row's worth is allowed over, for strips cut at an odd size.
    if (ratio > 0 && (claimed == 0 || claimed / ratio > stored + row_bytes))
        return RefuseClaim(reader->width, reader->height, size, why);
    return 1;
}

// Reads the current directory's fields and readies its rows.
static int SetUpTiffPage(TiffReader* reader, ImageHeader* header, char (&why)[kReasonSize])
{
    if (reader->messages.tag_missing || !TiffDirectoryIsWhole(reader)) return SetReason(why, "the file is cut short");
    TIFF* tiff = reader->tiff;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &reader->width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &reader->height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    reader->bits = bits;
    reader->samples = samples;
    reader->separate_planes = planar == PLANARCONFIG_SEPARATE && samples > 1;
    reader->tiled = TIFFIsTiled(tiff);
    if (!CheckImageSize(reader->width, reader->height, why)) return 0;
    if (!CheckTiffClaim(reader, why)) return 0;
    if (!ChooseTiffColors(reader, why)) return 0;
    ChooseTiffPixels(reader);
    if (!PrepareTiffBuffers(reader, why)) return 0;
    header->pixels = reader->pixels;
    header->width = static_cast<int32_t>(reader->width);
    header->height = static_cast<int32_t>(reader->height);
    header->dpi_x = TiffDpi(tiff, TIFFTAG_XRESOLUTION);
    header->dpi_y = TiffDpi(tiff, TIFFTAG_YRESOLUTION);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    header->tiff_compression = TiffCompressionOf(compression);
    header->pages = reader->pages;
    uint16_t orientation = 0;
    header->orientation = TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8
                              ? orientation
                              : 0;
    return 1;
}

// The file's own bytes, for reading its EXIF directories.
static int ReadTiffBytes(void* context, uint64_t offset, uint8_t* to, size_t size)
{
    char why[kReasonSize];
    const uint8_t* bytes = ImageInputBytes(static_cast<ImageInput*>(context), offset, size, why);
    if (!bytes) return 0;
    memcpy(to, bytes, size);
    return 1;
}

// The first page's profile, XMP, description and EXIF (the file's first
// directory and those it points to).
static void KeepTiffMetadata(TiffReader* reader, ImageMetadata* metadata)
{
    TIFF* tiff = reader->tiff;
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0) {
        char why[kReasonSize];
        if (IccProfileIsSound(data, count, why)) KeepMetadataBlock(metadata, &metadata->icc, data, count, "the colour profile");
        else NoteLeftOut(metadata, "the colour profile left out: %s", why);
    }
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &count, &data) && data && count > 0) {
        if (XmpPacketIsWhole(data, count)) KeepMetadataBlock(metadata, &metadata->xmp, data, count, "the XMP packet");
        else NoteLeftOut(metadata, "the XMP packet left out: it is cut short");
    }
    const char* description = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description) && description && description[0])
        ReadUntaggedText("Description", reinterpret_cast<const uint8_t*>(description), strlen(description),
                         "the description", metadata);
    uint64_t exif_offset = 0;
    if (!TIFFIsBigTIFF(tiff) || TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif_offset)) {
        TiffBytes bytes = {ReadTiffBytes, reader->file.input, reader->file.size};
        CollectExif(bytes, metadata);
    }
}

static int StartTiffReader(TiffReader* reader, ImageInput* input, ImageHeader* header, char (&why)[kReasonSize])
{
    reader->file.input = input;
    reader->file.size = input->size;
    reader->tiff = OpenTiff(&reader->file, "rm", &reader->messages);
    if (!reader->tiff) {
        if (!reader->messages.first_error[0] && !reader->file.failed) return SetReason(why, "not enough memory");
        return TiffFailure(*reader, why);
    }
    // libtiff counts the directories without reading a loop twice.
    reader->pages = static_cast<int32_t>(TIFFNumberOfDirectories(reader->tiff));
    if (reader->pages < 1 || !TIFFSetDirectory(reader->tiff, 0)) return TiffFailure(*reader, why);
    if (!SetUpTiffPage(reader, header, why)) return 0;
    if (reader->reading->metadata) KeepTiffMetadata(reader, reader->reading->metadata);
    return 1;
}

static int SelectTiffPage(ImageReader* opened, int32_t page, ImageHeader* header, char (&why)[kReasonSize])
{
    TiffReader* reader = TiffOf(opened);
    if (page < 0 || page >= reader->pages) return SetReason(why, "it has no page %d", page + 1);
    FreeTiffPage(reader);
    if (!TIFFSetDirectory(reader->tiff, static_cast<tdir_t>(page))) return TiffFailure(*reader, why);
    return SetUpTiffPage(reader, header, why);
}

static void CloseTiffReader(ImageReader* opened)
{
    TiffReader* reader = TiffOf(opened);
    if (!reader) return;
    FreeTiffPage(reader);
    if (reader->tiff) TIFFClose(reader->tiff);
    free(reader);
}

static int OpenTiffReader(ImageInput* input, ImageReading* reading, ImageReader** opened, ImageHeader* header,
                          char (&why)[kReasonSize])
{
    *opened = nullptr;
    TiffReader* reader = static_cast<TiffReader*>(calloc(1, sizeof(TiffReader)));
    if (!reader) return SetReason(why, "not enough memory");
    reader->reading = reading;
    if (StartTiffReader(reader, input, header, why)) {
        *opened = reinterpret_cast<ImageReader*>(reader);
        return 1;
    }
    CloseTiffReader(reinterpret_cast<ImageReader*>(reader));
    return 0;
}

// Reads the strips or the row of tiles that hold image row y into the blocks.
static int ReadTiffBlocks(TiffReader* reader, uint32_t y)
{
    TIFF* tiff = reader->tiff;
    uint32_t first = y - y % reader->block_height;
    uint32_t rows = reader->height - first < reader->block_height ? reader->height - first : reader->block_height;
    unsigned planes = reader->separate_planes ? reader->samples : 1;
    size_t block_bytes = reader->block_stride * reader->block_height;
    for (unsigned plane = 0; plane < planes; ++plane) {
        uint8_t* block = reader->blocks[plane];
        if (!reader->tiled) {
            tmsize_t wanted = static_cast<tmsize_t>(reader->block_stride * rows);
            uint32_t strip = TIFFComputeStrip(tiff, first, static_cast<uint16_t>(plane));
            if (TIFFReadEncodedStrip(tiff, strip, block, static_cast<tmsize_t>(block_bytes)) < wanted) return 0;
            continue;
        }
        uint32_t tile_width = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
        size_t tile_row_bytes = static_cast<size_t>(TIFFTileRowSize64(tiff));
        size_t tile_bytes = tile_row_bytes * reader->block_height;
        for (uint32_t x = 0, column = 0; x < reader->width; x += tile_width, ++column) {
            uint32_t tile = TIFFComputeTile(tiff, x, first, 0, static_cast<uint16_t>(plane));
            if (TIFFReadEncodedTile(tiff, tile, reader->tile, static_cast<tmsize_t>(tile_bytes)) !=
                static_cast<tmsize_t>(tile_bytes))
                return 0;
            for (uint32_t r = 0; r < reader->block_height; ++r)
                memcpy(block + reader->block_stride * r + tile_row_bytes * column,
                       reader->tile + tile_row_bytes * r, tile_row_bytes);
        }
    }
    reader->block_first = first;
    reader->block_rows = rows;
    return 1;
}

// The contiguous samples of image row y: decoded into samples_row, or taken
// from the blocks (planes interleaved).
static const uint8_t* TiffSamplesOfRow(TiffReader* reader, uint32_t y)
{
    if (!reader->tiled && !reader->separate_planes)
        return TIFFReadScanline(reader->tiff, reader->samples_row, y, 0) == 1 ? reader->samples_row : nullptr;
    if (reader->block_rows == 0 || y >= reader->block_first + reader->block_rows)
        if (!ReadTiffBlocks(reader, y)) return nullptr;
    size_t offset = reader->block_stride * (y - reader->block_first);
    if (!reader->separate_planes) return reader->blocks[0] + offset;
    size_t bytes_per_sample = reader->bits / 8;
    uint8_t* to = reader->samples_row;
    for (uint32_t x = 0; x < reader->width; ++x)
        for (unsigned plane = 0; plane < reader->samples; ++plane, to += bytes_per_sample)
            memcpy(to, reader->blocks[plane] + offset + bytes_per_sample * x, bytes_per_sample);
    return reader->samples_row;
}

// Sample `index` of a row of bits-wide samples (16-bit ones in host order).
static unsigned SampleAt(const uint8_t* samples, size_t index, unsigned bits)
{
    if (bits == 8) return samples[index];
    if (bits == 16) {
        uint16_t value;
        memcpy(&value, samples + 2 * index, 2);
        return value;
    }
    size_t bit = index * bits;
    unsigned byte = samples[bit / 8];
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// A sample at the output's depth: 16 bits as they are, 8 as they are, the
// low depths stretched to 0..255 (a 4-bit 15 is 255).
static unsigned StretchedSample(unsigned value, unsigned bits)
{
    if (bits >= 8) return value;
    return value * 255 / ((1u << bits) - 1);
}

// A colour sample multiplied by an associated alpha, taken out again.
static unsigned Unassociated(unsigned value, unsigned alpha, unsigned largest)
{
    if (alpha == 0) return 0;
    unsigned long long colour = (static_cast<unsigned long long>(value) * largest + alpha / 2) / alpha;
    return colour > largest ? largest : static_cast<unsigned>(colour);
}

static void PutSample(uint8_t* row, size_t index, unsigned value, int deep)
{
    if (deep) reinterpret_cast<uint16_t*>(row)[index] = static_cast<uint16_t>(value);
    else row[index] = static_cast<uint8_t>(value);
}

static void ConvertTiffRow(const TiffReader& reader, const uint8_t* samples, uint8_t* out)
{
    unsigned bits = reader.bits;
    size_t step = reader.samples;
    size_t width = reader.width;
    const int deep = reader.pixels.bits == 16;
    const unsigned largest = deep ? 65535u : 255u;
    const size_t channels = static_cast<size_t>(reader.pixels.channels);
    if (reader.colors == kTiffRgb && bits == 8 && reader.alpha_sample < 0) {
        for (size_t x = 0; x < width; ++x, samples += step, out += 3) {
            out[0] = samples[2];
            out[1] = samples[1];
            out[2] = samples[0];
        }
        return;
    }
    for (size_t x = 0, index = 0; x < width; ++x, index += step) {
        const size_t at = x * channels;
        unsigned alpha = reader.alpha_sample >= 0
                             ? StretchedSample(SampleAt(samples, index + static_cast<size_t>(reader.alpha_sample), bits), bits)
                             : largest;
        auto colour = [&](size_t sample) {
            unsigned value = StretchedSample(SampleAt(samples, index + sample, bits), bits);
            return reader.associated ? Unassociated(value, alpha, largest) : value;
        };
        switch (reader.colors) {
        case kTiffGrey:
        case kTiffWhiteIsZero: {
            unsigned grey = colour(0);
            if (reader.colors == kTiffWhiteIsZero) grey = largest - grey;
            PutSample(out, at, grey, deep);
            break;
        }
        case kTiffPalette: {
            unsigned entry = SampleAt(samples, index, bits);
            out[at] = reader.palette[2][entry];
            out[at + 1] = reader.palette[1][entry];
            out[at + 2] = reader.palette[0][entry];
            break;
        }
        case kTiffRgb:
            PutSample(out, at, colour(2), deep);
            PutSample(out, at + 1, colour(1), deep);
            PutSample(out, at + 2, colour(0), deep);
            break;
        case kTiffCmyk: {
            // Ink: 255 is full. A channel is what its ink and black leave of
            // the paper, rounded: 0..65025 / 255.
            const uint8_t* ink = samples + index;
            unsigned paper = 255u - ink[3];
            out[at] = static_cast<uint8_t>(((255u - ink[2]) * paper + 127) / 255);
            out[at + 1] = static_cast<uint8_t>(((255u - ink[1]) * paper + 127) / 255);
            out[at + 2] = static_cast<uint8_t>(((255u - ink[0]) * paper + 127) / 255);
            break;
        }
        case kTiffThroughRgba: break;
        }
        if (HasAlpha(reader.pixels)) PutSample(out, at + channels - 1, alpha, deep);
    }
}

// Image row y from libtiff's conversion, a band of rows at a time.
static int ReadTiffRgbaRow(TiffReader* reader, uint32_t y, uint8_t* bgr)
{
    if (reader->block_rows == 0 || y >= reader->block_first + reader->block_rows) {
        uint32_t first = y - y % reader->block_height;
        uint32_t rows = reader->height - first < reader->block_height ? reader->height - first : reader->block_height;
        reader->rgba.row_offset = static_cast<int>(first);
        reader->rgba.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader->rgba, reader->raster, reader->width, rows)) return 0;
        reader->block_first = first;
        reader->block_rows = rows;
    }
    const uint32_t* pixel = reader->raster + size_t{reader->width} * (y - reader->block_first);
    for (uint32_t x = 0; x < reader->width; ++x, ++pixel, bgr += 3) {
        bgr[0] = static_cast<uint8_t>(TIFFGetB(*pixel));
        bgr[1] = static_cast<uint8_t>(TIFFGetG(*pixel));
        bgr[2] = static_cast<uint8_t>(TIFFGetR(*pixel));
    }
    return 1;
}

static int ReadTiffRow(ImageReader* opened, int32_t row, uint8_t* out, char (&why)[kReasonSize])
{
    TiffReader* reader = TiffOf(opened);
    uint32_t y = static_cast<uint32_t>(row);
    if (reader->colors == kTiffThroughRgba) {
        if (!ReadTiffRgbaRow(reader, y, out)) return TiffFailure(*reader, why);
        return 1;
    }
    const uint8_t* samples = TiffSamplesOfRow(reader, y);
    if (!samples) return TiffFailure(*reader, why);
    ConvertTiffRow(*reader, samples, out);
    return 1;
}

const ImageReaderOps kTiffReader = {OpenTiffReader, ReadTiffRow, CloseTiffReader, SelectTiffPage};

// --- Writing ---------------------------------------------------------------

// Grey or RGB, with alpha when the rows have it, at 8 or 16 bits, in the
// compression chosen (LZW and Deflate with the horizontal predictor), in
// strips of about 8 KiB.

struct TiffWriter {
    TiffFile file;
    TIFF* tiff;
    TiffCompression compression;
    ImageMetadata* metadata;
    ExifForTiff exif;  // the EXIF laid out into the file, texts and directories
    TiffMessages messages;
    uint32_t width;
    PixelFormat pixels;
    uint32_t rows_written;
    uint8_t* file_row;  // the row in the file's order: colour red first
};

static TiffWriter* TiffWriterOf(ImageWriter* writer) { return reinterpret_cast<TiffWriter*>(writer); }

// A failed write is the sink's to tell (the caller knows the file's reason).
static int TiffWriteFailure(const TiffWriter& writer, char (&why)[kReasonSize])
{
    if (writer.file.failed) return SetReason(why, "the file could not be written");
    if (writer.messages.first_error[0])
        return SetReason(why, "the file could not be written: %s", writer.messages.first_error);
    return SetReason(why, "the file could not be written");
}

// The fields of the page about to be written, and its row buffer.
static int StartTiffPage(TiffWriter* writer, const ImageHeader& header, char (&why)[kReasonSize])
{
    writer->width = static_cast<uint32_t>(header.width);
    writer->pixels = header.pixels;
    writer->rows_written = 0;
    free(writer->file_row);
    writer->file_row = static_cast<uint8_t*>(malloc(RowBytes(header.pixels, header.width)));
    if (!writer->file_row) return SetReason(why, "not enough memory");
    TIFF* tiff = writer->tiff;
    const uint16_t unassociated_alpha = EXTRASAMPLE_UNASSALPHA;
    const uint16_t compression = TiffCodeOf(writer->compression);
    const int predicted = compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE;
    const PixelFormat pixels = header.pixels;
    int ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, writer->width) &&
             TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(header.height)) &&
             TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, pixels.bits) &&
             TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, pixels.channels) &&
             TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, IsGrey(pixels) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
             (!HasAlpha(pixels) || TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &unassociated_alpha)) &&
             TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
             TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) &&
             (!predicted || TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)) &&
             TIFFSetField(tiff, TIFFTAG_ORIENTATION, header.orientation ? header.orientation : ORIENTATION_TOPLEFT) &&
             TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (ok && header.dpi_x > 0.0 && header.dpi_y > 0.0)
        ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, header.dpi_x) &&
             TIFFSetField(tiff, TIFFTAG_YRESOLUTION, header.dpi_y) &&
             TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    return ok ? 1 : TiffWriteFailure(*writer, why);
}

// The first page's metadata: the profile, XMP, the description, and the
// EXIF, whose directories are written here, before the first strip (libtiff
// puts strips and its own directory after the file's end as it stands), and
// whose descriptive texts go on the file's own directory.
static int WriteTiffMetadata(TiffWriter* writer, PixelFormat pixels)
{
    ImageMetadata* metadata = writer->metadata;
    TIFF* tiff = writer->tiff;
    int ok = 1;
    if (metadata->icc.bytes && !IccFitsPixels(metadata->icc, pixels))
        NoteLeftOut(metadata, "the colour profile left out: it does not describe %s pixels",
                    IsGrey(pixels) ? "grey" : "colour");
    else if (metadata->icc.bytes && metadata->icc.size <= UINT32_MAX)
        ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata->icc.size), metadata->icc.bytes);
    if (ok && metadata->xmp.bytes && metadata->xmp.size <= UINT32_MAX)
        ok = TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata->xmp.size), metadata->xmp.bytes);
    for (int i = 0; ok && i < metadata->text_count; ++i) {
        const ImageText& text = metadata->texts[i];
        if (!strcmp(text.keyword, "Description") || !strcmp(text.keyword, "Comment")) {
            ok = TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, reinterpret_cast<const char*>(text.text.bytes));
            break;
        }
    }
    if (!ok || !metadata->exif.bytes) return ok;
    if (!LayOutExifForTiff(metadata->exif, writer->file.size, TIFFIsBigEndian(tiff), &writer->exif, metadata)) return 1;
    for (int i = 0; ok && i < writer->exif.text_count; ++i) {
        // The file's own description, when it has one, comes first.
        const char* given = nullptr;
        if (writer->exif.texts[i].tag == TIFFTAG_IMAGEDESCRIPTION && TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &given))
            continue;
        ok = TIFFSetField(tiff, writer->exif.texts[i].tag, writer->exif.texts[i].text);
    }
    if (ok && writer->exif.block) {
        writer->file.position = writer->file.size;
        ok = WriteTiffFile(&writer->file, writer->exif.block, static_cast<tmsize_t>(writer->exif.size)) ==
             static_cast<tmsize_t>(writer->exif.size);
        if (ok && writer->exif.exif_offset) ok = TIFFSetField(tiff, TIFFTAG_EXIFIFD, writer->exif.exif_offset);
        if (ok && writer->exif.gps_offset) ok = TIFFSetField(tiff, TIFFTAG_GPSIFD, writer->exif.gps_offset);
    }
    return ok;
}

static int StartTiffWriter(TiffWriter* writer, const ImageSink& sink, const ImageHeader& header,
                           const ImageWriteSettings& settings, ImageMetadata* metadata, char (&why)[kReasonSize])
{
    writer->compression = settings.compression;
    writer->metadata = metadata;
    writer->file.sink = sink;
    writer->tiff = OpenTiff(&writer->file, "w", &writer->messages);
    if (!writer->tiff) return TiffWriteFailure(*writer, why);
    if (!StartTiffPage(writer, header, why)) return 0;
    if (metadata && !WriteTiffMetadata(writer, header.pixels)) return TiffWriteFailure(*writer, why);
    return 1;
}

// The page done goes into its directory; the next starts a new one.
static int NextTiffPage(ImageWriter* begun, const ImageHeader& header, char (&why)[kReasonSize])
{
    TiffWriter* writer = TiffWriterOf(begun);
    if (!TIFFWriteDirectory(writer->tiff)) return TiffWriteFailure(*writer, why);
    return StartTiffPage(writer, header, why);
}

static int BeginTiff(const ImageSink& sink, const ImageHeader& header, const ImageWriteSettings& settings,
                     ImageMetadata* metadata, ImageWriter** begun, char (&why)[kReasonSize])
{
    *begun = nullptr;
    TiffWriter* writer = static_cast<TiffWriter*>(calloc(1, sizeof(TiffWriter)));
    if (!writer) return SetReason(why, "not enough memory");
    *begun = reinterpret_cast<ImageWriter*>(writer);
    return StartTiffWriter(writer, sink, header, settings, metadata, why);
}

// Colour's first and third samples change places: the host's rows come blue
// first, TIFF's red first.
static void FileOrderRow(const TiffWriter& writer, const uint8_t* samples, uint8_t* to)
{
    memcpy(to, samples, RowBytes(writer.pixels, static_cast<int32_t>(writer.width)));
    if (IsGrey(writer.pixels)) return;
    const size_t channels = static_cast<size_t>(writer.pixels.channels);
    for (size_t x = 0; x < writer.width; ++x) {
        if (writer.pixels.bits == 16) {
            uint16_t* pixel = reinterpret_cast<uint16_t*>(to) + x * channels;
            uint16_t blue = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = blue;
        } else {
            uint8_t* pixel = to + x * channels;
            uint8_t blue = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = blue;
        }
    }
}

static int WriteTiff(ImageWriter* begun, const uint8_t* samples, char (&why)[kReasonSize])
{
    TiffWriter* writer = TiffWriterOf(begun);
    FileOrderRow(*writer, samples, writer->file_row);
    if (TIFFWriteScanline(writer->tiff, writer->file_row, writer->rows_written, 0) != 1)
        return TiffWriteFailure(*writer, why);
    writer->rows_written += 1;
    return 1;
}

static int FinishTiff(ImageWriter* begun, char (&why)[kReasonSize])
{
    TiffWriter* writer = TiffWriterOf(begun);
    return TIFFFlush(writer->tiff) ? 1 : TiffWriteFailure(*writer, why);
}

static void EndTiff(ImageWriter* begun)
{
    TiffWriter* writer = TiffWriterOf(begun);
    if (!writer) return;
    if (writer->tiff) TIFFClose(writer->tiff);
    FreeExifForTiff(&writer->exif);
    free(writer->file_row);
    free(writer);
}

const ImageWriterOps kTiffWriter = {BeginTiff, WriteTiff, FinishTiff, EndTiff, NextTiffPage};
