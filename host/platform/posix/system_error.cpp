// errno values as short texts for the host's messages, in the words the
// image codecs use for them.
#include "host/platform/system_error.h"

#include "host/codecs/codec_parts.h"

#include <cstdio>

const char* DescribeSystemError(unsigned long code)
{
    static char text[256];
    snprintf(text, sizeof text, "%s", DescribeErrno(static_cast<int>(code)));
    // The system's texts start with a capital; the sentence has its own.
    LowerFirstLetter(text);
    return text;
}
