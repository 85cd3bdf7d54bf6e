// The dialog "Muster": the library's pattern list, the fill colour through
// GIMP's colour selection, a live preview of the drawable, OK and Abbruch.
#pragma once

#include "gimp/mesh_values.h"

#include <libgimp/gimp.h>

// Shows the dialog over the values; 1 with the values chosen when the user
// pressed OK, 0 (values unchanged) for Abbruch or a closed window.
int RunMeshDialog(gint32 drawable, MeshValues& values);
