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
    ImageHeader header = {};
    header.width = sheet.width;
    header.height = sheet.height;
    header.dpi_x = 96.0;
    header.dpi_y = 96.0;
    header.pixels = kBgr8;
    const ImageWriteSettings settings = {};
    RowSink sink;
    int written = BeginRowSink(kFormatPng, header, settings, nullptr, &output, &sink, why);
    for (int32_t row = 0; written && row < sheet.height; ++row)
        written = WriteSinkRow(&sink, sheet.pixels + static_cast<size_t>(row) * sheet.stride, why);
    if (written) written = FinishRowSink(&sink, why);
    EndRowSink(&sink);
    if (written) written = CommitOutputFile(&output, why);
    if (!written) ReportError("cannot write the sheet '%s': %s.", path, why);
    AbandonOutputFile(&output);
    return written;
}
