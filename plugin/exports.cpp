// The three exports have exactly the types of the host interface, so that a
// change on either side stops the build instead of a host's call.
#include "include/zq_mesh.h"
#include "options/options_dialog.h"
#include "plugin/filter.h"
#include "plugin/title.h"

#include <type_traits>

static_assert(std::is_same<decltype(&FilterGetTitle), FilterGetTitleProc>::value,
              "FilterGetTitle has the type hosts call");
static_assert(std::is_same<decltype(&FilterProc), FilterProcProc>::value, "FilterProc has the type hosts call");
static_assert(std::is_same<decltype(&FilterOption), FilterOptionProc>::value,
              "FilterOption has the type hosts call");
