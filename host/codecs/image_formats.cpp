/*
 * Keeps one constant table with a row per image format and answers lookups by scanning it in
 * order. A format is found by its enum value, by a file's first bytes, or by an extension, and the
 * results point into the table, so they stay valid for the whole run and are not freed. Lookups by
 * extension go through FormatOfOptionValue and consider only rows with a writer, while signature
 * lookups also find formats that are merely recognised. ListFormats builds its message texts from
 * the same rows, so they follow the table when it changes.
 */
#include "host/codecs/image_formats.h"

#include "host/base/path_text.h"
#include "host/codecs/format_codecs.h"
#include "imageio/bmp_read.h"

#include <cstdio>
#include <cstring>

// Formats known by their signature but not read name themselves in the
// refusal; the rest are read, and all but those are written.
static const ImageCodec kCodecs[] = {
    {kFormatPng, "PNG", {".png"}, {{0, 8, "\x89PNG\r\n\x1a\n", nullptr}}, &kPngReader, &kPngWriter, 1, 0,
     kCarriesAlpha | kCarriesGrey | kCarriesDeepSamples | kCarriesIcc | kCarriesExif | kCarriesXmp | kCarriesComments |
         kCarriesTexts | kCarriesColourChunks},
    {kFormatBmp, "BMP", {".bmp"}, {{0, 2, kBmpSignature, nullptr}}, &kBmpReader, &kBmpWriter, 0, 1, kCarriesAlpha},
    {kFormatJpeg, "JPEG", {".jpg", ".jpeg"}, {{0, 3, "\xff\xd8\xff", nullptr}}, &kJpegReader, &kJpegWriter, 1, 0,
     kCarriesGrey | kCarriesIcc | kCarriesExif | kCarriesXmp | kCarriesComments},
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    {kFormatTiff,
     "TIFF",
     {".tif", ".tiff"},
     {{0, 4, "II\x2a\x00", nullptr}, {0, 4, "MM\x00\x2a", nullptr}, {0, 4, "II\x2b\x00", nullptr},
      {0, 4, "MM\x00\x2b", nullptr}},
     &kTiffReader,
     &kTiffWriter,
     0,
     0,
     kCarriesAlpha | kCarriesGrey | kCarriesDeepSamples | kCarriesPages | kCarriesIcc | kCarriesExif | kCarriesXmp |
         kCarriesComments},
    {kFormatGif, "GIF", {".gif"}, {{0, 4, "GIF8", nullptr}}, nullptr, nullptr, 0, 0, 0},
    {kFormatWebp, "WebP", {".webp"}, {{0, 12, "RIFF\0\0\0\0WEBP", "\xff\xff\xff\xff\0\0\0\0\xff\xff\xff\xff"}},
     nullptr, nullptr, 0, 0, 0},
};

const ImageCodec* CodecOfFormat(ImageFormat format)
{
    for (const ImageCodec& codec : kCodecs)
        if (codec.format == format) return &codec;
    return nullptr;
}

static int CarriesSignature(const FormatSignature& signature, const uint8_t* head, size_t bytes)
{
    // The offset is checked first, so the subtraction cannot wrap below zero; a head too short for
    // the signature is simply no match.
    if (signature.offset > bytes || signature.length > bytes - signature.offset) return 0;
    for (size_t i = 0; i < signature.length; ++i) {
        // For WebP the mask is 0 at bytes 4 to 7, so whatever stands between "RIFF" and "WEBP" is
        // ignored.
        uint8_t mask = signature.mask ? static_cast<uint8_t>(signature.mask[i]) : 0xFF;
        if ((head[signature.offset + i] & mask) != (static_cast<uint8_t>(signature.bytes[i]) & mask)) return 0;
    }
    return 1;
}

const ImageCodec* CodecOfSignature(const uint8_t* head, size_t bytes)
{
    // Unused signature slots are zeroed, and a length of 0 would match any file, hence the length
    // test. The first matching row wins.
    for (const ImageCodec& codec : kCodecs)
        for (const FormatSignature& signature : codec.signatures)
            if (signature.length > 0 && CarriesSignature(signature, head, bytes)) return &codec;
    return nullptr;
}

ImageFormat FormatOfOptionValue(const char* value)
{
    // Every extension of a written format is accepted, so "jpg" and "JPEG" both give kFormatJpeg,
    // while "gif" gives kFormatNone because its row has no writer.
    for (const ImageCodec& codec : kCodecs) {
        if (!codec.writer) continue;
        for (const char* extension : codec.extensions)
            if (extension && EqualIgnoringCase(value, extension + 1)) return codec.format;
    }
    return kFormatNone;
}

ImageFormat FormatOfFileName(const char* name)
{
    const char* extension = ExtensionOf(name);
    // The empty case is tested first, since skipping the dot of an empty extension would step past
    // its terminator.
    return *extension ? FormatOfOptionValue(extension + 1) : kFormatNone;
}

const char* ExtensionOfFormat(ImageFormat format)
{
    const ImageCodec* codec = CodecOfFormat(format);
    return codec ? codec->extensions[0] : "";
}

const char* ImageFormatName(ImageFormat format)
{
    const ImageCodec* codec = CodecOfFormat(format);
    return codec ? codec->name : "?";
}

void ListFormats(FormatList which, char (&list)[kFormatListSize])
{
    // Large enough for every row to add all its extensions: the last slot of each extension array
    // is kept for the ending null.
    const char* items[kMaxFormatExtensions * (sizeof kCodecs / sizeof kCodecs[0])];
    int count = 0;
    for (const ImageCodec& codec : kCodecs) {
        if (which == kListReadFormats) {
            if (codec.reader) items[count++] = codec.name;
        } else if (codec.writer) {
            // Skips the dot and takes the first extension only, so the list shows "jpg" although
            // "jpeg" is accepted too.
            if (which == kListFormatOptions) items[count++] = codec.extensions[0] + 1;
            else
                for (const char* extension : codec.extensions)
                    if (extension) items[count++] = extension;
        }
    }
    // The loop appends at strlen(list), so the text must start out empty; it also stays empty when
    // nothing was collected.
    list[0] = '\0';
    for (int i = 0; i < count; ++i) {
        size_t length = strlen(list);
        // With three items the separators are none, ", " and " or ", giving "a, b or c"; a single
        // item gets none. snprintf cuts a list that outgrows the buffer.
        const char* separator = i == 0 ? "" : i == count - 1 ? " or " : ", ";
        snprintf(list + length, sizeof list - length, "%s%s", separator, items[i]);
    }
}
