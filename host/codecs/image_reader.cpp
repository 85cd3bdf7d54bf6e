/*
 * Opens an image file, picks its codec by the first bytes and hands out rows, upright if the rules
 * say so. ReadInputImageRow serves a row from the whole turned picture when there is one, and
 * otherwise goes through ReadStoredRow, which takes it from the read-ahead thread or straight from
 * the reader. next_row, out_of_order and failed carry the reader's state between calls. The thread
 * and this code share one reader, so StopReadingAhead must come before the reader is used here,
 * switched to another page or closed.
 */
#include "host/codecs/image_reader.h"

#include "host/codecs/exif.h"
#include "host/codecs/orientation.h"

#include <cstdlib>
#include <cstring>

static int ReadStoredRow(InputImage* image, int32_t row, uint8_t* samples, char (&why)[kReasonSize]);

// Reads the whole stored picture into image->upright, each pixel at its
// upright place.
static int TurnWhole(InputImage* image, char (&why)[kReasonSize])
{
    const ImageHeader& stored = image->stored;
    const size_t pixel_bytes = PixelBytes(stored.pixels);
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t{RowBytes(stored.pixels, stored.width)}, uint64_t(stored.height), &bytes) ||
        bytes > SIZE_MAX || !MayHoldWhole(image->reading, bytes, "turning the picture upright", why))
        return 0;
    image->upright = static_cast<uint8_t*>(malloc(static_cast<size_t>(bytes)));
    uint8_t* row = static_cast<uint8_t*>(malloc(RowBytes(stored.pixels, stored.width)));
    int ok = image->upright && row;
    if (!ok) SetReason(why, "not enough memory to turn the picture upright");
    // header already has the upright sides, so ChooseOrientation must swap them before this runs:
    // a stored 4 × 3 picture lying on its side gets rows of 3 pixels here, not 4.
    const size_t upright_row_bytes = RowBytes(stored.pixels, image->header.width);
    // Stored rows are asked for from the top down, so a forward-only reader need not start again.
    // The first failed row ends both loops.
    for (int32_t r = 0; ok && r < stored.height; ++r) {
        ok = ReadStoredRow(image, r, row, why);
        for (int32_t c = 0; ok && c < stored.width; ++c) {
            int32_t x = 0;
            int32_t y = 0;
            UprightPlace(image->turned, stored.width, stored.height, c, r, &x, &y);
            memcpy(image->upright + static_cast<size_t>(y) * upright_row_bytes + static_cast<size_t>(x) * pixel_bytes,
                   row + static_cast<size_t>(c) * pixel_bytes, pixel_bytes);
        }
    }
    free(row);
    return ok;
}

// The page's header as its rows are given: upright when the reading turns
// the page, which is then turned whole unless it is only mirrored left to
// right (done row by row).
static int ChooseOrientation(InputImage* image, char (&why)[kReasonSize])
{
    free(image->upright);
    image->upright = nullptr;
    // Taken before the header is changed below, since ReadStoredRow and TurnWhole go by the file's
    // own sides.
    image->stored = image->header;
    image->turned = image->reading.upright && OrientationTurns(image->header.orientation) ? image->header.orientation : 0;
    if (!image->turned) return 1;
    // The rows will come upright, so the header and the first page's EXIF must both say 1, or
    // whoever uses them could turn the picture again.
    image->header.orientation = 1;
    if (image->page == 0) SetExifOrientation(&image->metadata.exif, 1);
    if (OrientationSwapsSides(image->turned)) {
        // A stored 4000 × 3000 picture at 300 × 150 dpi becomes 3000 × 4000 at 150 × 300.
        image->header.width = image->stored.height;
        image->header.height = image->stored.width;
        image->header.dpi_x = image->stored.dpi_y;
        image->header.dpi_y = image->stored.dpi_x;
    }
    // Orientation 2 needs no buffer, as ReadInputImageRow mirrors each row. The others have every
    // row decoded here, so opening a file or choosing a page can take as long as reading it, and
    // can fail on a damaged row.
    return image->turned == 2 || TurnWhole(image, why);
}

static int RefuseFormat(const ImageCodec* codec, size_t head_bytes, char (&why)[kReasonSize])
{
    char formats[kFormatListSize];
    ListFormats(kListReadFormats, formats);
    if (head_bytes == 0) SetReason(why, "the file is empty");
    else if (codec) SetReason(why, "it is a %s file, which zqhost does not read (it reads %s)", codec->name, formats);
    else SetReason(why, "not an image format zqhost reads (%s)", formats);
    return 0;
}

// Hands the reader back from the thread that reads ahead, at the row it
// gives next; a reader that failed there has lost its state.
static void StopReadingAhead(InputImage* image)
{
    if (!image->read_ahead) return;
    int reader_failed = 0;
    // The thread may have decoded past the row last taken, so next_row can jump forward here.
    image->next_row = StopReadAhead(image->read_ahead, &reader_failed);
    image->read_ahead = nullptr;
    if (reader_failed) image->failed = 1;
}

static int StartReader(InputImage* image, char (&why)[kReasonSize])
{
    image->next_row = 0;
    memset(&image->header, 0, sizeof image->header);
    image->header.pages = 1;
    if (!image->codec->reader->open(&image->input, &image->reading, &image->reader, &image->header, why)) {
        image->reader = nullptr;
        return 0;
    }
    return 1;
}

static int SelectPage(InputImage* image, int32_t page, char (&why)[kReasonSize])
{
    StopReadingAhead(image);
    image->next_row = 0;
    image->failed = 0;
    image->out_of_order = 0;
    const ImageReaderOps* reader = image->codec->reader;
    if (page == 0 && !reader->select_page) return 1;
    if (!reader->select_page) return SetReason(why, "it has no page %d", page + 1);
    // select_page is given the same header to fill, so the count is saved and put back.
    int32_t pages = image->header.pages;
    if (!reader->select_page(image->reader, page, &image->header, why)) {
        image->failed = 1;
        return 0;
    }
    image->header.pages = pages;
    // Set before ChooseOrientation, which changes the EXIF for page 0 only.
    image->page = page;
    return ChooseOrientation(image, why);
}

int SelectInputPage(InputImage* image, int32_t page, char (&why)[kReasonSize])
{
    if (!image->reader) return SetReason(why, "no image is open");
    if (page < 0 || page >= image->header.pages) return SetReason(why, "it has no page %d", page + 1);
    return SelectPage(image, page, why);
}

static int OpenImage(const char* path, InputImage* image, char (&why)[kReasonSize])
{
    if (!OpenImageInput(path, &image->input, why)) return 0;
    const uint8_t* head = nullptr;
    size_t head_bytes = 0;
    if (!PeekImageInput(&image->input, &head, &head_bytes, why)) return 0;
    const ImageCodec* codec = CodecOfSignature(head, head_bytes);
    if (!codec || !codec->reader) return RefuseFormat(codec, head_bytes, why);
    if (!image->input.mapped && !codec->reads_streams) {
        SetReason(why, "a %s file is read only from a regular file (not a pipe or a device)", codec->name);
        return 0;
    }
    image->codec = codec;
    return StartReader(image, why) && ChooseOrientation(image, why);
}

int OpenInputImage(const char* path, const ImageReading& rules, InputImage* image, char (&why)[kReasonSize])
{
    memset(image, 0, sizeof *image);
    image->reading.max_memory = rules.max_memory;
    image->reading.strict = rules.strict;
    image->reading.upright = rules.upright;
    // This points into image itself, as does the input given to the reader, so an open InputImage
    // must not be copied or moved.
    image->reading.metadata = &image->metadata;
    if (OpenImage(path, image, why)) return 1;
    CloseInputImage(image);
    return 0;
}

// A forward-only reader goes back by starting again from the file's top.
static int StartAgain(InputImage* image, char (&why)[kReasonSize])
{
    StopReadingAhead(image);
    image->codec->reader->close(image->reader);
    // Cleared at once, so that a failed seek does not leave a closed reader to be read or closed a
    // second time.
    image->reader = nullptr;
    if (!SeekImageInput(&image->input, 0)) {
        SetReason(why, "row order: a stream cannot be read again from its start");
        return 0;
    }
    // The metadata was kept the first time; the page is read as stored.
    ImageHeader header = image->header;
    ImageHeader stored = image->stored;
    image->reading.metadata = nullptr;
    int started = StartReader(image, why);
    if (started && image->page > 0) {
        image->header.pages = header.pages;
        started = image->codec->reader->select_page(image->reader, image->page, &image->header, why);
    }
    image->reading.metadata = &image->metadata;
    if (!started) return 0;
    // StartReader and select_page wrote the header as stored, so the upright sides and orientation
    // are put back.
    image->header = header;
    image->stored = stored;
    return 1;
}

static int ReadStoredRow(InputImage* image, int32_t row, uint8_t* bgr, char (&why)[kReasonSize])
{
    if (row < 0 || row >= image->stored.height) {
        SetReason(why, "row %d lies outside the picture", row);
        return 0;
    }
    if (image->failed || !image->reader) {
        SetReason(why, "an earlier row could not be read");
        return 0;
    }
    const ImageReaderOps* reader = image->codec->reader;
    int ok = 1;
    // Rows in order from a forward-only reader of a regular file: decoded
    // ahead (a stream's next bytes may be long in coming, and the thread
    // could not be stopped while it waits). A row out of order stops that.
    if (!image->codec->random_rows && image->input.mapped && !image->out_of_order && !image->read_ahead &&
        row == image->next_row &&
        !StartReadAhead(reader, image->reader, row, image->stored.height,
                        RowBytes(image->stored.pixels, image->stored.width), &image->read_ahead))
        image->out_of_order = 1;  // no thread: read here
    if (image->read_ahead) {
        if (row == image->next_row) {
            ok = TakeReadAheadRow(image->read_ahead, bgr, why);
            if (ok) image->next_row += 1;
            else image->failed = 1;
            return ok;
        }
        // If rows 0 to 4 were taken and 5 to 9 decoded ahead, next_row becomes 10 here, so asking
        // for row 7 starts the reader again although 7 was never given.
        StopReadingAhead(image);
        // Keeps a new thread from being started until SelectPage clears it.
        image->out_of_order = 1;
        if (image->failed) return SetReason(why, "an earlier row could not be read");
    }
    if (image->codec->random_rows) {
        ok = reader->read_row(image->reader, row, bgr, why);
    } else {
        // next_row is one past the last row read, so asking for the same row twice also starts
        // again.
        if (row < image->next_row) ok = StartAgain(image, why);
        // Rows skipped on the way are read into bgr.
        while (ok && image->next_row <= row) {
            // With next_row 3 and row 6 wanted, rows 3, 4 and 5 are overwritten in turn and 6
            // remains.
            ok = reader->read_row(image->reader, image->next_row, bgr, why);
            if (ok) image->next_row += 1;
        }
    }
    if (!ok) image->failed = 1;
    return ok;
}

int ReadInputImageRow(InputImage* image, int32_t row, uint8_t* samples, char (&why)[kReasonSize])
{
    if (row < 0 || row >= image->header.height) return SetReason(why, "row %d lies outside the picture", row);
    const ImageHeader& header = image->header;
    if (image->upright) {
        const size_t row_bytes = RowBytes(header.pixels, header.width);
        memcpy(samples, image->upright + static_cast<size_t>(row) * row_bytes, row_bytes);
        return 1;
    }
    if (!ReadStoredRow(image, row, samples, why)) return 0;
    if (image->turned == 2) {
        // Mirrored left to right, pixel by pixel.
        const size_t pixel_bytes = PixelBytes(header.pixels);
        // Holds one pixel, so PixelBytes may be at most 8, as with four channels of 16 bits.
        uint8_t swap[8];
        // The two ends move inwards until they meet: a width of 5 swaps 0 with 4 and 1 with 3, and
        // leaves 2 in place.
        for (int32_t x = 0, mirror = header.width - 1; x < mirror; ++x, --mirror) {
            uint8_t* left = samples + static_cast<size_t>(x) * pixel_bytes;
            uint8_t* right = samples + static_cast<size_t>(mirror) * pixel_bytes;
            memcpy(swap, left, pixel_bytes);
            memcpy(left, right, pixel_bytes);
            memcpy(right, swap, pixel_bytes);
        }
    }
    return 1;
}

void CloseInputImage(InputImage* image)
{
    // The order matters: the thread uses the reader and the reader uses the input, so each is
    // stopped or closed before what it relies on.
    StopReadingAhead(image);
    if (image->reader) image->codec->reader->close(image->reader);
    CloseImageInput(&image->input);
    free(image->upright);
    ClearImageMetadata(&image->metadata);
    memset(image, 0, sizeof *image);
}
