// make-patterns OUTDIR: writes the shipped pattern set into OUTDIR.
#include "patterns/pattern_set.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-patterns OUTDIR\n");
        return 2;
    }
    std::string error;
    if (!WritePatternSet(argv[1], &error)) {
        fprintf(stderr, "make-patterns: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
