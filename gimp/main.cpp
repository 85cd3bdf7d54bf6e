// The GIMP 2.10 plug-in "plug-in-zq-mesh": the filter of libzq_mesh.so inside
// GIMP, under Filters › Artistic › Muster…, in the three run modes.
#include "gimp/mesh_dialog.h"
#include "gimp/mesh_paint.h"
#include "gimp/mesh_texts.h"
#include "gimp/mesh_values.h"

#include <libgimp/gimp.h>
#include <gtk/gtk.h>

static void Query();
static void Run(const gchar* name, gint parameter_count, const GimpParam* parameters, gint* result_count,
                GimpParam** results);

// GIMP calls Query to learn of the procedure and Run for each call of it; the two nulls are the
// init and quit hooks, not needed here. libgimp's MAIN() refers to this variable by its name.
const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

MAIN()

static void Query()
{
    // The order here is the order of the parameters array in Run: 0 the mode, 2 the drawable, 3
    // the pattern, 4 the colour. A change here must be carried into those indexes and into the
    // count of 5 in ChooseValues.
    static const GimpParamDef arguments[] = {
        {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
         const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }")},
        {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
        {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"), const_cast<gchar*>("Input drawable")},
        {GIMP_PDB_STRING, const_cast<gchar*>("pattern"),
         const_cast<gchar*>("A pattern file of the library's folder (\"mesh1.bmp\"), or a path with '/'; "
                            "empty: \"mesh1.bmp\"")},
        {GIMP_PDB_COLOR, const_cast<gchar*>("color"), const_cast<gchar*>("The fill colour of the ink pixels")},
    };
    // The image types leave out indexed layers, which greys the menu entry for them; RunFilter
    // still tests for them itself.
    gimp_install_procedure(kProcedureName, "Lays a tiled pattern over the layer in one colour",
                           "The pattern (a bitmap of the library's pattern folder) is tiled from the layer's "
                           "top-left corner; wherever a pattern pixel has a blue component of 0, the layer's "
                           "pixel takes the colour. Only the selection changes; alpha is kept.",
                           "ZQ_MESH", "ZQ_MESH", "2025", kMenuLabel, "RGB*, GRAY*", GIMP_PLUGIN,
                           G_N_ELEMENTS(arguments), 0, arguments, nullptr);
    gimp_plugin_menu_register(kProcedureName, "<Image>/Filters/Artistic");
}

// The values of a non-interactive call: its pattern (empty for the default)
// and colour, each component rounded to 8 bits.
static MeshValues ValuesOfCall(const GimpParam* parameters)
{
    MeshValues values = DefaultMeshValues();
    SetMeshPattern(values, parameters[3].data.d_string);
    GimpRGB colour = parameters[4].data.d_color;
    // Components are clamped to 0..1 before they are scaled, so 0.2 gives 51 and 1.5 gives 255.
    gimp_rgb_get_uchar(&colour, &values.red, &values.green, &values.blue);
    return values;
}

// The values a run goes with, by its mode; 0 with the status to return when
// there is no run (cancelled, no display, wrong arguments).
static int ChooseValues(GimpRunMode mode, gint parameter_count, const GimpParam* parameters, gint32 drawable,
                        MeshValues& values, GimpPDBStatusType& status)
{
    switch (mode) {
    case GIMP_RUN_NONINTERACTIVE:
        // Only this mode reads parameters 3 and 4, so only here must all five be present; the
        // other two modes do with the first three.
        if (parameter_count != 5) {
            status = GIMP_PDB_CALLING_ERROR;
            return 0;
        }
        values = ValuesOfCall(parameters);
        return 1;
    case GIMP_RUN_WITH_LAST_VALS:
        values = LoadLastMeshValues();
        return 1;
    case GIMP_RUN_INTERACTIVE:
        values = LoadLastMeshValues();
        // Unlike gtk_init, which ends the process when there is no display, this returns false, so
        // the caller still gets a status. It must come before the dialog makes its first widget.
        if (!gtk_init_check(nullptr, nullptr)) {
            g_message("%s", kNoDisplay);
            status = GIMP_PDB_EXECUTION_ERROR;
            return 0;
        }
        if (!RunMeshDialog(drawable, values)) {
            status = GIMP_PDB_CANCEL;
            return 0;
        }
        return 1;
    }
    // Reached when the caller's mode is none of the three: Run casts the integer to GimpRunMode
    // without a check.
    status = GIMP_PDB_CALLING_ERROR;
    return 0;
}

// Refuses, chooses, loads, paints, in that order: until PaintDrawable the drawable is untouched,
// so a cancelled dialog or an unreadable pattern changes nothing. The last values are stored only
// after a painted run, so a failed one does not replace them.
static GimpPDBStatusType RunFilter(GimpRunMode mode, gint parameter_count, const GimpParam* parameters)
{
    const gint32 drawable = parameters[2].data.d_drawable;
    // Tested before ChooseValues, so that nobody fills in a dialog for a layer that is refused
    // afterwards.
    if (gimp_drawable_is_indexed(drawable)) {
        g_message("%s", kIndexedRefused);
        return GIMP_PDB_EXECUTION_ERROR;
    }
    MeshValues values;
    GimpPDBStatusType status = GIMP_PDB_SUCCESS;
    if (!ChooseValues(mode, parameter_count, parameters, drawable, values, status)) return status;

    PatternInk ink;
    const char* reason = nullptr;
    // The pattern is loaded here in every mode, after the dialog too: that one frees its own ink
    // when it closes and hands back only the values.
    if (LoadPatternInk(values.pattern, ink, &reason) != ZQ_MESH_DONE) {
        g_message(kPatternUnreadable, values.pattern, reason);
        return GIMP_PDB_EXECUTION_ERROR;
    }
    const int painted = PaintDrawable(drawable, ink, values);
    // Freed before the result is looked at, so that both outcomes release the ink.
    FreePatternInk(ink);
    if (!painted) {
        g_message("%s", kFormatTooWide);
        return GIMP_PDB_EXECUTION_ERROR;
    }
    // A run with values of its own makes them the last ones (Filters › Repeat).
    if (mode != GIMP_RUN_WITH_LAST_VALS) StoreLastMeshValues(values);
    // A non-interactive caller may run many procedures in a row and refreshes the displays itself.
    if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
    return GIMP_PDB_SUCCESS;
}

static void Run(const gchar*, gint parameter_count, const GimpParam* parameters, gint* result_count,
                GimpParam** results)
{
    // Static because GIMP reads the results after Run has returned.
    static GimpParam values[1];
    gegl_init(nullptr, nullptr);
    GimpPDBStatusType status = GIMP_PDB_CALLING_ERROR;
    // RunFilter reads parameters 0 to 2 before any other count is tested; with fewer, the calling
    // error set above stands.
    if (parameter_count >= 3)
        status = RunFilter(static_cast<GimpRunMode>(parameters[0].data.d_int32), parameter_count, parameters);
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = status;
    *result_count = 1;
    *results = values;
}
