// The system codecs seam natively: PNG, JPEG and TIFF read and JPEG and TIFF
// written by host/codecs/image_codecs.h, a row at a time.
#include "host/codecs/image_codecs.h"
#include "host/codecs/system_codecs.h"
#include "host/platform/posix/posix_output.h"

#include <cstdlib>
#include <cstring>

// The native codecs need no starting.
int StartSystemCodecs(SystemCodecs* codecs)
{
    codecs->factory = nullptr;
    return 1;
}

void StopSystemCodecs(SystemCodecs* codecs) { codecs->factory = nullptr; }

struct SystemDecoder {
    NativeInput input;
    char* path;        // to read the file again from its top
    int32_t next_row;  // the row the reader gives next
};

static void TakeReason(const NativeReason& reason, char (&why)[kReasonSize])
{
    SetReason(why, "%s", reason.text);
}

int OpenSystemDecoder(const SystemCodecs&, const char* path, SystemDecoder** opened, DecodedImageInfo* info,
                      char (&why)[kReasonSize])
{
    *opened = nullptr;
    SystemDecoder* decoder = static_cast<SystemDecoder*>(calloc(1, sizeof(SystemDecoder)));
    if (decoder) decoder->path = strdup(path);
    if (!decoder || !decoder->path) {
        SetReason(why, "not enough memory");
        free(decoder);
        return 0;
    }
    NativeReason reason = {};
    if (!OpenNativeInput(path, &decoder->input, &reason)) {
        TakeReason(reason, why);
        CloseSystemDecoder(decoder);
        return 0;
    }
    info->width = decoder->input.width;
    info->height = decoder->input.height;
    info->dpi_x = decoder->input.dpi_x;
    info->dpi_y = decoder->input.dpi_y;
    *opened = decoder;
    return 1;
}

// The readers go forward only: a row above the last one read is had by
// reading the file again from its top (the plug-in asks for each row once,
// in order, so this is not what a run pays); rows skipped are read into bgr.
int ReadSystemRow(SystemDecoder* decoder, int32_t row, uint8_t* bgr, char (&why)[kReasonSize])
{
    NativeReason reason = {};
    if (row < decoder->next_row) {
        CloseNativeInput(&decoder->input);
        decoder->next_row = 0;
        if (!OpenNativeInput(decoder->path, &decoder->input, &reason)) {
            TakeReason(reason, why);
            return 0;
        }
    }
    while (decoder->next_row <= row) {
        if (!ReadNativeRow(&decoder->input, bgr, &reason)) {
            TakeReason(reason, why);
            return 0;
        }
        decoder->next_row += 1;
    }
    return 1;
}

void CloseSystemDecoder(SystemDecoder* decoder)
{
    if (!decoder) return;
    CloseNativeInput(&decoder->input);
    free(decoder->path);
    free(decoder);
}

struct SystemEncoder {
    NativeOutput output;  // zeroed once finished or abandoned
};

// The native writers write through stdio into the output's own open file, so
// the host's write buffer is not used.
int BeginSystemEncoder(const SystemCodecs&, ImageFormat format, OutputFile* output, WriteBuffer*, int32_t width,
                       int32_t height, double dpi_x, double dpi_y, SystemEncoder** begun, char (&why)[kReasonSize])
{
    *begun = nullptr;
    NativeFormat native = format == kFormatJpeg ? kNativeFormatJpeg
                        : format == kFormatTiff ? kNativeFormatTiff
                                                : kNativeFormatUnknown;
    char path[32];
    if (native == kNativeFormatUnknown || !OutputDescriptorPath(*output, path)) {
        SetReason(why, "no %s writer here", ImageFormatName(format));
        return 0;
    }
    SystemEncoder* encoder = static_cast<SystemEncoder*>(calloc(1, sizeof(SystemEncoder)));
    if (!encoder) {
        SetReason(why, "not enough memory");
        return 0;
    }
    NativeReason reason = {};
    if (!BeginNativeOutput(path, native, width, height, dpi_x, dpi_y, &encoder->output, &reason)) {
        TakeReason(reason, why);
        free(encoder);
        return 0;
    }
    *begun = encoder;
    return 1;
}

int WriteSystemRow(SystemEncoder* encoder, const uint8_t* bgr, char (&why)[kReasonSize])
{
    NativeReason reason = {};
    if (WriteNativeRow(&encoder->output, bgr, &reason)) return 1;
    TakeReason(reason, why);
    return 0;
}

int FinishSystemEncoder(SystemEncoder* encoder, char (&why)[kReasonSize])
{
    NativeReason reason = {};
    if (FinishNativeOutput(&encoder->output, &reason)) return 1;
    TakeReason(reason, why);
    return 0;
}

void EndSystemEncoder(SystemEncoder* encoder)
{
    if (!encoder) return;
    // Nothing to abandon once finished: the output is zeroed then.
    AbandonNativeOutput(&encoder->output);
    free(encoder);
}
