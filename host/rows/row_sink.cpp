#include "host/rows/row_sink.h"

#include <cstring>

// A writer's failure: the file's own when a write failed, else the writer's.
static void WriterFailure(const RowSink& sink, const char* writer_why, char (&why)[kReasonSize])
{
    if (sink.output->write_failed)
        SetReason(why, "%s", sink.output->why);
    else
        SetReason(why, "%s", writer_why);
}

int BeginRowSink(const SystemCodecs& codecs, ImageFormat format, const RowSinkOptions& options,
                 OutputFile* output, RowSink* sink, char (&why)[kReasonSize])
{
    memset(sink, 0, sizeof *sink);
    sink->format = format;
    sink->output = output;
    if (!OpenOutputForWriting(output, why)) return 0;
    sink->buffer_begun = BeginWriteBuffer(WriteOutputAt, output, &sink->buffer);
    if (!sink->buffer_begun) {
        SetReason(why, "not enough memory");
        return 0;
    }
    switch (format) {
    case kFormatBmp:
        sink->bmp_begun = BeginBmpWrite(&sink->bmp, options.width, options.height, options.dpi_x,
                                        options.dpi_y, BufferedWriteAt, &sink->buffer);
        if (!sink->bmp_begun) WriterFailure(*sink, "the picture is too large for a BMP file", why);
        return sink->bmp_begun;
    case kFormatPng: {
        PngWriteOptions png_options;
        png_options.threads = options.threads;
        png_options.dpi_x = options.dpi_x;
        png_options.dpi_y = options.dpi_y;
        if (BeginPngWrite(options.width, options.height, png_options, BufferedAppend, &sink->buffer,
                          &sink->png))
            return 1;
        WriterFailure(*sink, "the picture is too large for the PNG writer, or memory ran out", why);
        return 0;
    }
    case kFormatJpeg:
    case kFormatTiff:
        return BeginSystemEncoder(codecs, format, output, &sink->buffer, options.width, options.height,
                                  options.dpi_x, options.dpi_y, &sink->encoder, why);
    case kFormatNone:
        break;
    }
    SetReason(why, "no writer for this format");
    return 0;
}

int WriteSinkRow(RowSink* sink, const uint8_t* bgr, char (&why)[kReasonSize])
{
    switch (sink->format) {
    case kFormatBmp:
        if (WriteBmpRow(&sink->bmp, bgr)) return 1;
        WriterFailure(*sink, "the BMP writer took no more rows", why);
        return 0;
    case kFormatPng:
        if (WritePngRow(sink->png, bgr)) return 1;
        WriterFailure(*sink, "the PNG compressor failed (out of memory)", why);
        return 0;
    case kFormatJpeg:
    case kFormatTiff:
        return WriteSystemRow(sink->encoder, bgr, why);
    case kFormatNone:
        break;
    }
    return 0;
}

int FinishRowSink(RowSink* sink, char (&why)[kReasonSize])
{
    switch (sink->format) {
    case kFormatBmp:
        if (FinishBmpWrite(&sink->bmp) && FlushWriteBuffer(&sink->buffer)) return 1;
        WriterFailure(*sink, "the BMP file is incomplete", why);
        return 0;
    case kFormatPng:
        if (FinishPngWrite(sink->png) && FlushWriteBuffer(&sink->buffer)) return 1;
        WriterFailure(*sink, "the PNG compressor failed (out of memory)", why);
        return 0;
    case kFormatJpeg:
    case kFormatTiff:
        if (!FinishSystemEncoder(sink->encoder, why)) return 0;
        if (FlushWriteBuffer(&sink->buffer)) return 1;
        WriterFailure(*sink, "the file could not be written", why);
        return 0;
    case kFormatNone:
        break;
    }
    return 0;
}

void EndRowSink(RowSink* sink)
{
    if (sink->bmp_begun) EndBmpWrite(&sink->bmp);
    if (sink->png) EndPngWrite(sink->png);
    EndSystemEncoder(sink->encoder);
    if (sink->buffer_begun) EndWriteBuffer(&sink->buffer);
    memset(sink, 0, sizeof *sink);
}
