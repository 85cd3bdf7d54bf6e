/*
 * Lets the user pick a pattern and a colour beside a live preview, and hands the choice back only
 * on OK. RunMeshDialog keeps one MeshDialog on its stack and gives its address to the signal
 * handlers, which change the values in it and invalidate the preview. That signal leads to
 * DrawPreview, which paints a copy of the visible area and leaves the drawable alone. A pattern
 * file is read when its name is chosen, not at each redraw. The preview has to exist before
 * ShowPattern runs, and the window is destroyed before the ink is freed.
 */
#include "gimp/mesh_dialog.h"

#include "gimp/mesh_paint.h"
#include "gimp/mesh_texts.h"

#include <libgimp/gimpui.h>

#include <cstring>

// Everything the dialog's handlers share.
struct MeshDialog {
    gint32 drawable;
    // A copy of the caller's values, written back only on OK, so Cancel needs no undoing.
    MeshValues values;  // what the dialog shows
    PatternInk ink;     // of values.pattern; no ink when it cannot be read
    GtkWidget* preview;
    // RunMeshDialog holds a reference of its own beside the tree view's, and gives it up at the
    // end.
    GtkListStore* names;
    GtkWidget* list;
};

enum { kNameColumn };

// Called by zq_mesh_pattern_names with the list store as context. The store copies the string, so
// the name need not outlive the call.
static void TakeName(void* context, const char* name)
{
    GtkTreeIter row;
    gtk_list_store_append(static_cast<GtkListStore*>(context), &row);
    gtk_list_store_set(static_cast<GtkListStore*>(context), &row, kNameColumn, name, -1);
}

// The preview's area as 8-bit pixels with the drawable's channels, painted
// by the same rule as the run.
static void DrawPreview(GimpPreview* preview, MeshDialog* dialog)
{
    gint x = 0, y = 0, width = 0, height = 0;
    gimp_preview_get_position(preview, &x, &y);
    gimp_preview_get_size(preview, &width, &height);
    const Babl* drawable_format = gimp_drawable_get_format(dialog->drawable);
    const bool grey = gimp_drawable_is_gray(dialog->drawable);
    const bool alpha = gimp_drawable_has_alpha(dialog->drawable);
    const char* name = grey ? (alpha ? "Y'A u8" : "Y' u8") : (alpha ? "R'G'B'A u8" : "R'G'B' u8");
    // Eight bits in the drawable's own colour space, whatever its precision: babl converts a
    // 16-bit or float layer on reading, and the chosen colour's bytes keep their meaning under the
    // image's profile.
    const Babl* format = babl_format_with_space(name, babl_format_get_space(drawable_format));
    const int pixel_bytes = babl_format_get_bytes_per_pixel(format);
    // The cast comes first so that the whole product is computed in size_t, not int.
    auto* pixels = static_cast<uint8_t*>(g_malloc(static_cast<size_t>(width) * height * pixel_bytes));
    GeglBuffer* buffer = gimp_drawable_get_buffer(dialog->drawable);
    const GeglRectangle area = {x, y, width, height};
    gegl_buffer_get(buffer, &area, 1.0, format, pixels, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    g_object_unref(buffer);
    FillPixel fill;
    // Without ink or a fill for this format the area is still drawn, as the plain layer. The
    // area's position goes along because the pattern is tiled from the layer's corner, not from
    // the preview's: scrolling must not shift it.
    if (dialog->ink.ink && FillPixelFor(format, dialog->values, fill))
        PaintArea(pixels, static_cast<size_t>(width) * pixel_bytes, x, y, width, height, dialog->ink, fill);
    gimp_preview_draw_buffer(preview, pixels, width * pixel_bytes);
    g_free(pixels);
}

// Replaces the shown pattern: the old ink goes first, and a failed load leaves none, so the
// preview shows the bare layer. The reason is dropped here; RunFilter loads the pattern again
// after OK and reports it then.
static void ShowPattern(MeshDialog* dialog, const char* name)
{
    FreePatternInk(dialog->ink);
    SetMeshPattern(dialog->values, name);
    const char* reason = nullptr;
    if (LoadPatternInk(dialog->values.pattern, dialog->ink, &reason) != ZQ_MESH_DONE) FreePatternInk(dialog->ink);
    gimp_preview_invalidate(GIMP_PREVIEW(dialog->preview));
}

static void OnPatternChosen(GtkTreeSelection* selection, MeshDialog* dialog)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter row;
    // A "changed" signal may come with no row selected; the pattern shown then stays.
    if (!gtk_tree_selection_get_selected(selection, &model, &row)) return;
    gchar* name = nullptr;
    gtk_tree_model_get(model, &row, kNameColumn, &name, -1);
    ShowPattern(dialog, name);
    g_free(name);
}

// Enter or a double click on a pattern is OK, as the dialog's default.
static void OnPatternActivated(GtkTreeView* view, GtkTreePath*, GtkTreeViewColumn*, gpointer)
{
    // The response ends gimp_dialog_run in RunMeshDialog just as the OK button does.
    gtk_dialog_response(GTK_DIALOG(gtk_widget_get_toplevel(GTK_WIDGET(view))), GTK_RESPONSE_OK);
}

// Only the colour bytes change; the loaded ink is kept, so no file is read while a colour is being
// tried out.
static void OnColourChanged(GimpColorButton* button, MeshDialog* dialog)
{
    GimpRGB colour;
    gimp_color_button_get_color(button, &colour);
    gimp_rgb_get_uchar(&colour, &dialog->values.red, &dialog->values.green, &dialog->values.blue);
    gimp_preview_invalidate(GIMP_PREVIEW(dialog->preview));
}

// The list of names with the values' pattern selected (the first when it is
// not among them), in a scrolled window.
static GtkWidget* PatternList(MeshDialog* dialog)
{
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(dialog->names));
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text",
                                                                         kNameColumn, nullptr));
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_BROWSE);
    GtkTreeIter row;
    GtkTreeIter chosen;
    bool found = false;
    // The loop steps row on once more after a match, which is why the match is copied to chosen.
    // The comparison ignores ASCII case: "MESH1.BMP" finds "mesh1.bmp".
    for (gboolean more = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(dialog->names), &row); more && !found;
         more = gtk_tree_model_iter_next(GTK_TREE_MODEL(dialog->names), &row)) {
        gchar* name = nullptr;
        gtk_tree_model_get(GTK_TREE_MODEL(dialog->names), &row, kNameColumn, &name, -1);
        if (g_ascii_strcasecmp(name, dialog->values.pattern) == 0) {
            chosen = row;
            found = true;
        }
        g_free(name);
    }
    // The first row is fetched only when nothing was found, else it would overwrite chosen. With
    // an empty list both fail, and the values keep their own pattern name.
    bool any = found || gtk_tree_model_get_iter_first(GTK_TREE_MODEL(dialog->names), &chosen);
    if (any) {
        gchar* name = nullptr;
        gtk_tree_model_get(GTK_TREE_MODEL(dialog->names), &chosen, kNameColumn, &name, -1);
        // Takes over the list's spelling, or the first name when the stored one is gone, so that
        // values and selected row agree.
        SetMeshPattern(dialog->values, name);
        g_free(name);
        GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(dialog->names), &chosen);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    // Connected after the cursor is set, so the initial selection does not load the pattern;
    // RunMeshDialog does that once itself.
    g_signal_connect(selection, "changed", G_CALLBACK(OnPatternChosen), dialog);
    g_signal_connect(view, "row-activated", G_CALLBACK(OnPatternActivated), nullptr);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scrolled, 160, 200);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    dialog->list = view;
    return scrolled;
}

static GtkWidget* ColourRow(MeshDialog* dialog)
{
    GimpRGB colour;
    gimp_rgb_set_uchar(&colour, dialog->values.red, dialog->values.green, dialog->values.blue);
    GtkWidget* button = gimp_color_button_new(kColourSelectionTitle, 48, 20, &colour, GIMP_COLOR_AREA_FLAT);
    // Reports the colour while it is still being picked, not only when the colour window is
    // confirmed, so the preview follows.
    gimp_color_button_set_update(GIMP_COLOR_BUTTON(button), TRUE);
    g_signal_connect(button, "color-changed", G_CALLBACK(OnColourChanged), dialog);
    GtkWidget* label = gtk_label_new_with_mnemonic(kColourLabel);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), button);
    GtkWidget* row = gtk_hbox_new(FALSE, 6);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    return row;
}

// Returns 1 on OK with values replaced, and 0 otherwise with values untouched. The caller must
// have made sure of a display.
int RunMeshDialog(gint32 drawable, MeshValues& values)
{
    gimp_ui_init("zq-mesh", FALSE);
    MeshDialog dialog = {drawable, values, PatternInk(), nullptr, gtk_list_store_new(1, G_TYPE_STRING), nullptr};
    zq_mesh_pattern_names(TakeName, dialog.names);

    GtkWidget* window = gimp_dialog_new(kDialogTitle, "zq-mesh", nullptr, GtkDialogFlags(0), nullptr, nullptr,
                                        kCancelLabel, GTK_RESPONSE_CANCEL, kOkLabel, GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_alternative_button_order(GTK_DIALOG(window), GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, -1);
    gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
    gimp_window_set_transient(GTK_WINDOW(window));

    GtkWidget* columns = gtk_hbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(columns), 12);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window))), columns, TRUE, TRUE, 0);
    // Made before the list and the first ShowPattern, since a choice of pattern invalidates it.
    dialog.preview = gimp_drawable_preview_new_from_drawable_id(drawable);
    gtk_box_pack_start(GTK_BOX(columns), dialog.preview, TRUE, TRUE, 0);
    g_signal_connect(dialog.preview, "invalidated", G_CALLBACK(DrawPreview), &dialog);
    // The preview's switch in the product's German, whatever GIMP's language.
    gtk_button_set_label(GTK_BUTTON(GIMP_PREVIEW(dialog.preview)->toggle), kPreviewLabel);

    GtkWidget* side = gtk_vbox_new(FALSE, 6);
    gtk_box_pack_start(GTK_BOX(columns), side, FALSE, FALSE, 0);
    GtkWidget* list_label = gtk_label_new(kPatternListLabel);
    gtk_misc_set_alignment(GTK_MISC(list_label), 0.0, 0.5);
    gtk_box_pack_start(GTK_BOX(side), list_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(side), PatternList(&dialog), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(side), ColourRow(&dialog), FALSE, FALSE, 0);

    // The pattern the list shows, or the values' own when the folder has none.
    ShowPattern(&dialog, dialog.values.pattern);

    gtk_widget_show_all(window);
    // The list has the keys first, as on Windows: the arrows choose the pattern.
    gtk_widget_grab_focus(dialog.list);
    // Cancel, Escape and closing the window all give another response, so each counts as not
    // chosen.
    int chosen = gimp_dialog_run(GIMP_DIALOG(window)) == GTK_RESPONSE_OK;
    if (chosen) values = dialog.values;
    // The widgets go first: their handlers hold the address of dialog and may use its ink for as
    // long as they exist.
    gtk_widget_destroy(window);
    FreePatternInk(dialog.ink);
    g_object_unref(dialog.names);
    return chosen;
}
