/*
 * Sends finished rows through the format's writer into a write buffer, and from there into the
 * output file. BeginRowSink comes first, then WriteSinkRow for each row, with NextSinkPage between
 * pages, and FinishRowSink last. EndRowSink releases whatever was set up, after a failed begin
 * too.
 */
#include "host/rows/row_sink.h"

#include <cstring>

// A writer's failure: the file's own reason when a write failed, else the
// writer's.
static int WriterFailure(const RowSink& sink, char (&why)[kReasonSize])
{
    if (sink.output->write_failed) SetReason(why, "%s", sink.output->why);
    return 0;
}

int BeginRowSink(ImageFormat format, const ImageHeader& header, const ImageWriteSettings& settings,
                 ImageMetadata* metadata, OutputFile* output, RowSink* sink, char (&why)[kReasonSize])
{
    // Zeroed before the first return, so that EndRowSink can tell from codec and buffer_begun how
    // far the opening got.
    memset(sink, 0, sizeof *sink);
    sink->codec = CodecOfFormat(format);
    sink->output = output;
    if (!sink->codec || !sink->codec->writer) return SetReason(why, "no writer for this format");
    if (!OpenOutputForWriting(output, why)) return 0;
    sink->buffer_begun = BeginWriteBuffer(WriteOutputAt, ReadOutputAt, output, &sink->buffer);
    if (!sink->buffer_begun) return SetReason(why, "not enough memory");
    // This holds the address of sink->buffer, so the RowSink has to stay in place until
    // EndRowSink.
    ImageSink file = {BufferedWriteAt, BufferedAppend, BufferedReadAt, &sink->buffer};
    if (sink->codec->writer->begin(file, header, settings, metadata, &sink->writer, why)) return 1;
    return WriterFailure(*sink, why);
}

int NextSinkPage(RowSink* sink, const ImageHeader& header, char (&why)[kReasonSize])
{
    if (!sink->codec->writer->next_page) return SetReason(why, "%s holds one page", sink->codec->name);
    if (sink->codec->writer->next_page(sink->writer, header, why)) return 1;
    return WriterFailure(*sink, why);
}

int WriteSinkRow(RowSink* sink, const uint8_t* bgr, char (&why)[kReasonSize])
{
    if (sink->codec->writer->write_row(sink->writer, bgr, why)) return 1;
    return WriterFailure(*sink, why);
}

int FinishRowSink(RowSink* sink, char (&why)[kReasonSize])
{
    if (!sink->codec->writer->finish(sink->writer, why)) return WriterFailure(*sink, why);
    // The last bytes may still be gathered, so the image is complete only once the flush succeeds.
    if (FlushWriteBuffer(&sink->buffer)) return 1;
    SetReason(why, "the file could not be written");
    return WriterFailure(*sink, why);
}

void EndRowSink(RowSink* sink)
{
    // Ended before the buffer, whose address the writer was given; writer is still null when the
    // opening failed early.
    if (sink->codec && sink->codec->writer) sink->codec->writer->end(sink->writer);
    if (sink->buffer_begun) EndWriteBuffer(&sink->buffer);
    memset(sink, 0, sizeof *sink);
}
