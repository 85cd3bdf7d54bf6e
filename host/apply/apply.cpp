// zqhost apply: an image file through the filter into another image file.
#include "host/apply/apply.h"

#include "host/apply/filter_run.h"
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/path_text.h"
#include "host/base/report.h"
#include "host/codecs/image_formats.h"
#include "host/platform/native_filter.h"
#include "host/platform/output_file.h"
#include "host/platform/progress.h"
#include "host/platform/system_folders.h"
#include "host/rows/progress_bar.h"
#include "host/rows/row_callbacks.h"
#include "host/rows/row_sink.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>
#include <mutex>

int BeginApplySession(const char* plugin_given, const char* settings_given, const ApplyChoices& choices,
                      ApplySession* session)
{
    memset(session, 0, sizeof *session);
    session->choices = choices;
    char plugin_path[kPathSize];
    if (!ResolvePluginPath(plugin_given, plugin_path)) return kExitPluginMissing;
    if (!LoadHostPlugin(plugin_path, &session->plugin)) return kExitPluginMissing;
    session->native_filter = FindNativeFilter(session->plugin);
    if (!session->native_filter && choices.filter.needs_native) {
        ReportError("the plug-in '%s' has no export zq_mesh_run, which a pattern or colour of the command line, or "
                    "a pattern of your own folder, needs.",
                    session->plugin.path);
        return kExitExportMissing;
    }
    if (!session->native_filter) {
        session->filter = reinterpret_cast<FilterProcProc>(FindPluginExport(session->plugin, "FilterProc"));
        if (!session->filter) return kExitExportMissing;
    }
    if (!ResolveSettingsDir(settings_given, 0, session->settings_dir)) return kExitSettings;
    session->desktop_start = BeginDesktopStart();
    return kExitOk;
}

void EndApplySession(ApplySession* session)
{
    EndDesktopStart(session->desktop_start);
    session->desktop_start = nullptr;
    UnloadHostPlugin(&session->plugin);
}

// Everything one image file holds, so that every way out releases it alike.
struct ApplyRun {
    OutputFile output;
    InputImage source;
    RowSink sink;
    RowFlow flow;
};

static void EndApplyRun(ApplyRun* run)
{
    EndRowFlow(&run->flow);
    // The writer lets go of the temporary file before it is removed.
    EndRowSink(&run->sink);
    CloseInputImage(&run->source);
    AbandonOutputFile(&run->output);
}

static int RunFilter(ApplySession* session, ApplyRun* run)
{
    // Files on several threads have waited for it before they began.
    if (session->desktop_start) {
        EndDesktopStart(session->desktop_start);
        session->desktop_start = nullptr;
    }
    ResetProgressBar();
    return RunFilterOverRows(session, &run->flow, run->source.header.width, run->source.header.height);
}

// What became of the rows: each failure is told in the words of the file it
// concerns.
static int CheckRowFlow(const ApplyRun& run, const char* input, const char* output)
{
    switch (run.flow.failure) {
    case kFlowOk:
        break;
    case kFlowInput:
        ReportError("cannot read the input image '%s': %s.", input, run.flow.why);
        return kExitInputImage;
    case kFlowOutput:
        ReportError("cannot write the output image '%s': %s.", output, run.flow.why);
        return kExitOutputImage;
    case kFlowFilter:
        ReportError("the filter run went wrong: %s.", run.flow.why);
        return kExitFilterFailed;
    }
    if (run.flow.rows_written != run.source.header.height) {
        ReportError("the filter run went wrong: it handed back %d of the %d rows.",
                    run.flow.rows_written, run.source.header.height);
        return kExitFilterFailed;
    }
    return kExitOk;
}

// The fill colour the plug-in will paint: the settings' components, as it
// takes them.
static FillColour FillOfSettings(const char* settings_dir)
{
    std::lock_guard<std::mutex> hold(host_settings_lock);
    LoadSettings(settings_dir);
    return FillColour{static_cast<uint8_t>(mesh_settings.blue), static_cast<uint8_t>(mesh_settings.green),
                      static_cast<uint8_t>(mesh_settings.red)};
}

// One line for what the output's format could not keep of the input: of its
// pixels (left_out) and of its metadata.
static void ReportLeftOut(const char* output, ImageFormat format, unsigned left_out, const ImageMetadata& metadata)
{
    const unsigned carries = CodecOfFormat(format)->carries;
    int comments = 0;
    int other_texts = 0;
    for (int i = 0; i < metadata.text_count; ++i) {
        const char* keyword = metadata.texts[i].keyword;
        if (!strcmp(keyword, "Comment") || !strcmp(keyword, "Description")) ++comments;
        else ++other_texts;
    }
    const struct {
        int lost;
        const char* what;
    } pieces[] = {
        {static_cast<int>(left_out & kLeftOutAlpha), "alpha (flattened onto white)"},
        {static_cast<int>(left_out & kLeftOutDepth), "16 bits a sample (rounded to 8)"},
        {metadata.icc.bytes && !(carries & kCarriesIcc), "the colour profile"},
        {metadata.exif.bytes && !(carries & kCarriesExif), "EXIF"},
        {metadata.xmp.bytes && !(carries & kCarriesXmp), "XMP"},
        {comments && !(carries & kCarriesComments), "comments"},
        {other_texts && !(carries & kCarriesTexts), "texts other than comments"},
        {(metadata.has_gamma || metadata.has_chromaticities) && !(carries & kCarriesColourChunks),
         "PNG's gamma and chromaticities"},
    };
    char list[kReasonSize] = "";
    for (const auto& piece : pieces) {
        if (!piece.lost) continue;
        size_t length = strlen(list);
        snprintf(list + length, sizeof list - length, "%s%s", length ? ", " : "", piece.what);
    }
    if (list[0]) ReportNote("'%s': %s holds no %s: left out.", output, ImageFormatName(format), list);
    if (left_out & kGreyBecameColour) ReportNote("'%s': the grey picture became colour for the coloured fill.", output);
}

// A line for each piece of the input's metadata that was damaged or did not
// fit, and so was left out.
static void ReportMetadataNotes(const char* input, const ImageMetadata& metadata)
{
    for (int i = 0; i < metadata.note_count; ++i) ReportNote("'%s': %s.", input, metadata.notes[i]);
}

// The pages of the input the output takes, first … last: every page where
// the format holds pages, else the one --page names; a one-page format and
// several pages without --page are refused.
static int ChoosePages(const ApplySession& session, const ImageCodec& codec, const InputImage& source,
                       const char* input, const char* output, int32_t* first, int32_t* last)
{
    const int32_t pages = source.header.pages;
    const int32_t page = session.choices.page;
    if (page > pages) {
        ReportError("cannot read the input image '%s': it has %d page%s, no page %d.", input, pages,
                    pages == 1 ? "" : "s", page);
        return kExitInputImage;
    }
    if (page > 0) {
        *first = *last = page - 1;
        return kExitOk;
    }
    if (pages > 1 && !(codec.carries & kCarriesPages)) {
        ReportError("cannot write the output image '%s': the input has %d pages and %s holds one; write TIFF, or "
                    "choose one with --page N.",
                    output, pages, codec.name);
        return kExitOutputImage;
    }
    *first = 0;
    *last = pages - 1;
    return kExitOk;
}

// One page through the filter into the sink: the first page begins it.
static int ApplyPage(ApplySession* session, const char* input, ImageFormat format, ApplyRun* run, int first_page,
                     FillColour fill, unsigned* left_out)
{
    char why[kReasonSize] = "";
    unsigned page_left_out = 0;
    ImageHeader header = run->source.header;
    header.pixels = OutputPixelsFor(header.pixels, CodecOfFormat(format)->carries, fill, &page_left_out);
    *left_out |= page_left_out;
    ImageWriteSettings settings = session->choices.writing;
    if (settings.jpeg_quality == 0) settings.jpeg_quality = header.jpeg_quality ? header.jpeg_quality : kDefaultJpegQuality;
    if (settings.compression == kTiffAsInput) settings.compression = header.tiff_compression;
    int begun = first_page ? BeginRowSink(format, header, settings, &run->source.metadata, &run->output, &run->sink, why)
                           : NextSinkPage(&run->sink, header, why);
    if (!begun) {
        ReportError("cannot write the output image '%s': %s.", run->output.final_path, why);
        return kExitOutputImage;
    }
    if (!BeginRowFlow(&run->source, &run->sink, fill, header.pixels, &run->flow)) {
        ReportError("not enough memory for a row of %d pixels.", run->source.header.width);
        return kExitFailure;
    }
    int status = RunFilter(session, run);
    if (status == kExitOk) status = CheckRowFlow(*run, input, run->output.final_path);
    EndRowFlow(&run->flow);
    return status;
}

static int ApplySteps(ApplySession* session, const char* input, const char* output, ApplyRun* run)
{
    char why[kReasonSize] = "";
    // The output's name is checked first: a format zqhost cannot write costs no work.
    const int to_standard_output = IsStandardStream(output);
    const ImageFormat format = to_standard_output ? session->choices.standard_output_format : FormatOfFileName(output);
    if (format == kFormatNone) {
        char extensions[kFormatListSize];
        ListFormats(kListWrittenExtensions, extensions);
        ReportError("cannot write the output image '%s': use a name ending in %s.", output, extensions);
        return kExitOutputImage;
    }
    if (!OpenInputImage(input, session->choices.reading, &run->source, why)) {
        ReportError("cannot read the input image '%s': %s.", input, why);
        return kExitInputImage;
    }
    // Made once the input is open: an input that cannot be read, or one whose
    // first bytes are slow to come, finds no file of the output made.
    int begun = to_standard_output ? BeginStandardOutput(&run->output, why) : BeginOutputFile(output, &run->output, why);
    if (!begun) {
        ReportError("cannot write the output image '%s': %s.", output, why);
        return kExitOutputImage;
    }
    run->output.keep_existing = session->choices.no_clobber;
    int32_t first = 0;
    int32_t last = 0;
    int status = ChoosePages(*session, *CodecOfFormat(format), run->source, input, output, &first, &last);
    if (status != kExitOk) return status;
    // The native interface is handed the run's colour; FilterProc takes the settings'.
    const FillColour fill = session->native_filter ? session->choices.filter.fill : FillOfSettings(session->settings_dir);
    unsigned left_out = 0;
    for (int32_t page = first; page <= last; ++page) {
        if (page > 0 && !SelectInputPage(&run->source, page, why)) {
            ReportError("cannot read the input image '%s': page %d: %s.", input, page + 1, why);
            return kExitInputImage;
        }
        status = ApplyPage(session, input, format, run, page == first, fill, &left_out);
        if (status != kExitOk) return status;
    }
    ReportLeftOut(output, format, left_out, run->source.metadata);
    ReportMetadataNotes(input, run->source.metadata);
    if (run->source.reading.damaged)
        ReportNote("'%s': damaged data: %s; the picture may show it.", input, run->source.reading.damage);
    if (!FinishRowSink(&run->sink, why)) {
        ReportError("cannot write the output image '%s': %s.", run->output.final_path, why);
        return kExitOutputImage;
    }
    EndRowSink(&run->sink);
    // The input may be the file the output replaces: it is let go first.
    CloseInputImage(&run->source);
    if (!CommitOutputFile(&run->output, why)) {
        ReportError("cannot write the output image '%s': %s.", run->output.final_path, why);
        return kExitOutputImage;
    }
    return kExitOk;
}

int ApplyImageFile(ApplySession* session, const char* input, const char* output)
{
    ApplyRun run;
    memset(&run, 0, sizeof run);
    int status = ApplySteps(session, input, output, &run);
    EndApplyRun(&run);
    return status;
}
