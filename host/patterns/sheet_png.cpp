// The sheet's PNG file, written like apply's PNG output: the parallel writer
// into a temporary file beside the final one, which it replaces once complete.
#include "host/base/report.h"
#include "host/patterns/pattern_sheet.h"
#include "host/platform/output_file.h"
#include "host/rows/row_sink.h"

int WriteSheetPng(const char* path, SheetPixels sheet)
{
    char why[kReasonSize] = "";
    OutputFile output;
    if (!BeginOutputFile(path, &output, why)) {
        ReportError("cannot write the sheet '%s': %s.", path, why);
        return 0;
    }
    const ImageHeader header = {sheet.width, sheet.height, 96.0, 96.0};
    RowSink sink;
    int written = BeginRowSink(kFormatPng, header, ImageWriteSettings{0}, &output, &sink, why);
    for (int32_t row = 0; written && row < sheet.height; ++row)
        written = WriteSinkRow(&sink, sheet.pixels + static_cast<size_t>(row) * sheet.stride, why);
    if (written) written = FinishRowSink(&sink, why);
    EndRowSink(&sink);
    if (written) written = CommitOutputFile(&output, why);
    if (!written) ReportError("cannot write the sheet '%s': %s.", path, why);
    AbandonOutputFile(&output);
    return written;
}
