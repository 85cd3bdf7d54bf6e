#include "host/patterns/nearest_names.h"

#include "host/base/path_text.h"

#include <cstring>

constexpr size_t kLongestCompared = 255;

int EditDistance(const char* a, const char* b)
{
    size_t a_length = strnlen(a, kLongestCompared);
    size_t b_length = strnlen(b, kLongestCompared);
    // One row of the distance table at a time: row[j] is the distance from
    // the first i characters of a to the first j of b.
    int row[kLongestCompared + 1];
    for (size_t j = 0; j <= b_length; ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a_length; ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b_length; ++j) {
            int above = row[j];
            int substitution = diagonal + (FoldCase(a[i - 1]) == FoldCase(b[j - 1]) ? 0 : 1);
            int deletion = above + 1;
            int insertion = row[j - 1] + 1;
            int best = substitution < deletion ? substitution : deletion;
            row[j] = best < insertion ? best : insertion;
            diagonal = above;
        }
    }
    return row[b_length];
}

int NearestNames(const char* wanted, const char* const* names, int count,
                 int (&nearest)[kNearestNamesMax])
{
    int distance[kNearestNamesMax];
    int found = 0;
    for (int i = 0; i < count; ++i) {
        int d = EditDistance(wanted, names[i]);
        // Insert behind every kept name at least as near, so equals keep their order.
        int place = found;
        while (place > 0 && distance[place - 1] > d) --place;
        if (place == kNearestNamesMax) continue;
        int last = found < kNearestNamesMax ? found : kNearestNamesMax - 1;
        for (int k = last; k > place; --k) {
            distance[k] = distance[k - 1];
            nearest[k] = nearest[k - 1];
        }
        distance[place] = d;
        nearest[place] = i;
        if (found < kNearestNamesMax) ++found;
    }
    return found;
}
