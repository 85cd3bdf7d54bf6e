/*
 * Moves the values between the struct and its two stores: raw bytes in GIMP's session data, and
 * text keys in a file. Storing writes both; loading takes the first store whose content passes its
 * checks, so the file matters once a new GIMP session has no data yet.
 */
#include "gimp/mesh_values.h"

#include <libgimp/gimp.h>

#include <cstring>

// The file in the profile folder, and its group and keys.
static const char kValuesFileName[] = "zq-mesh-values";
static const char kValuesGroup[] = "last values";

MeshValues DefaultMeshValues()
{
    MeshValues values = {};
    memcpy(values.pattern, kDefaultPattern, sizeof kDefaultPattern);
    return values;
}

int SetMeshPattern(MeshValues& values, const char* pattern)
{
    size_t length = pattern ? strlen(pattern) : 0;
    // A null pattern counts as empty. The longest one kept is 255 bytes, which leaves room for the
    // terminator.
    if (length == 0 || length >= sizeof values.pattern) return 0;
    memcpy(values.pattern, pattern, length + 1);
    return 1;
}

static gchar* ValuesFilePath() { return g_build_filename(gimp_directory(), kValuesFileName, nullptr); }

// The profile's file; 0 when it is missing or does not hold both values.
static int ReadValuesFile(MeshValues& values)
{
    gchar* path = ValuesFilePath();
    GKeyFile* file = g_key_file_new();
    int read = 0;
    if (g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr)) {
        gchar* pattern = g_key_file_get_string(file, kValuesGroup, "pattern", nullptr);
        gsize components = 0;
        gint* color = g_key_file_get_integer_list(file, kValuesGroup, "color", &components, nullptr);
        // SetMeshPattern comes last because it writes to the values: they stay untouched unless
        // the colour is complete as well.
        if (pattern && color && components == 3 && SetMeshPattern(values, pattern)) {
            // Clamped before the cast, which would otherwise turn 300 into 44 rather than 255.
            values.red = static_cast<uint8_t>(CLAMP(color[0], 0, 255));
            values.green = static_cast<uint8_t>(CLAMP(color[1], 0, 255));
            values.blue = static_cast<uint8_t>(CLAMP(color[2], 0, 255));
            read = 1;
        }
        g_free(pattern);
        g_free(color);
    }
    g_key_file_free(file);
    g_free(path);
    return read;
}

MeshValues LoadLastMeshValues()
{
    MeshValues values = DefaultMeshValues();
    MeshValues session = {};
    // The size is compared first because gimp_get_data copies as many bytes as were stored,
    // whatever the struct holds. The pattern must then have a terminator within its array and not
    // be empty.
    if (gimp_get_data_size(kProcedureName) == sizeof session && gimp_get_data(kProcedureName, &session) &&
        memchr(session.pattern, '\0', sizeof session.pattern) && session.pattern[0])
        return session;
    MeshValues from_file = values;
    if (ReadValuesFile(from_file)) return from_file;
    return values;
}

int StoreLastMeshValues(const MeshValues& values)
{
    // Done before the file, so the session has the values even when writing fails.
    gimp_set_data(kProcedureName, &values, sizeof values);
    GKeyFile* file = g_key_file_new();
    g_key_file_set_string(file, kValuesGroup, "pattern", values.pattern);
    gint color[3] = {values.red, values.green, values.blue};
    g_key_file_set_integer_list(file, kValuesGroup, "color", color, 3);
    gsize length = 0;
    gchar* text = g_key_file_to_data(file, &length, nullptr);
    gchar* path = ValuesFilePath();
    int written = g_file_set_contents(path, text, static_cast<gssize>(length), nullptr);
    g_free(path);
    g_free(text);
    g_key_file_free(file);
    return written;
}
