// The names closest to one that was not found, for a "did you mean" line.
#pragma once

#include <cstddef>

constexpr int kNearestNamesMax = 3;

// Edit distance (insertions, deletions and substitutions of one character
// each) between a and b, letter case not counting. Texts longer than 255
// characters count only their first 255.
int EditDistance(const char* a, const char* b);

// Indices into names of the (at most) kNearestNamesMax names with the least
// edit distance to wanted, nearest first; among equals, the earlier in names
// first. Gives how many it wrote.
int NearestNames(const char* wanted, const char* const* names, int count,
                 int (&nearest)[kNearestNamesMax]);
