#include "host/codecs/image_reader.h"

#include <cstring>

static int RefuseFormat(const ImageCodec* codec, size_t head_bytes, char (&why)[kReasonSize])
{
    char formats[kFormatListSize];
    ListFormats(kListReadFormats, formats);
    if (head_bytes == 0) SetReason(why, "the file is empty");
    else if (codec) SetReason(why, "it is a %s file, which zqhost does not read (it reads %s)", codec->name, formats);
    else SetReason(why, "not an image format zqhost reads (%s)", formats);
    return 0;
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
    image->next_row = 0;
    image->failed = 0;
    const ImageReaderOps* reader = image->codec->reader;
    if (page == 0 && !reader->select_page) return 1;
    if (!reader->select_page) return SetReason(why, "it has no page %d", page + 1);
    int32_t pages = image->header.pages;
    if (!reader->select_page(image->reader, page, &image->header, why)) {
        image->failed = 1;
        return 0;
    }
    image->header.pages = pages;
    image->page = page;
    return 1;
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
    return StartReader(image, why);
}

int OpenInputImage(const char* path, const ImageReading& rules, InputImage* image, char (&why)[kReasonSize])
{
    memset(image, 0, sizeof *image);
    image->reading.max_memory = rules.max_memory;
    image->reading.strict = rules.strict;
    image->reading.metadata = &image->metadata;
    if (OpenImage(path, image, why)) return 1;
    CloseInputImage(image);
    return 0;
}

// A forward-only reader goes back by starting again from the file's top.
static int StartAgain(InputImage* image, char (&why)[kReasonSize])
{
    image->codec->reader->close(image->reader);
    image->reader = nullptr;
    if (!SeekImageInput(&image->input, 0)) {
        SetReason(why, "row order: a stream cannot be read again from its start");
        return 0;
    }
    // The metadata was kept the first time.
    ImageHeader header = image->header;
    image->reading.metadata = nullptr;
    int started = StartReader(image, why) && SelectPage(image, image->page, why);
    image->reading.metadata = &image->metadata;
    if (!started) return 0;
    image->header = header;
    return 1;
}

int ReadInputImageRow(InputImage* image, int32_t row, uint8_t* bgr, char (&why)[kReasonSize])
{
    if (row < 0 || row >= image->header.height) {
        SetReason(why, "row %d lies outside the picture", row);
        return 0;
    }
    if (image->failed || !image->reader) {
        SetReason(why, "an earlier row could not be read");
        return 0;
    }
    const ImageReaderOps* reader = image->codec->reader;
    int ok = 1;
    if (image->codec->random_rows) {
        ok = reader->read_row(image->reader, row, bgr, why);
    } else {
        if (row < image->next_row) ok = StartAgain(image, why);
        // Rows skipped on the way are read into bgr.
        while (ok && image->next_row <= row) {
            ok = reader->read_row(image->reader, image->next_row, bgr, why);
            if (ok) image->next_row += 1;
        }
    }
    if (!ok) image->failed = 1;
    return ok;
}

void CloseInputImage(InputImage* image)
{
    if (image->reader) image->codec->reader->close(image->reader);
    CloseImageInput(&image->input);
    memset(image, 0, sizeof *image);
}
