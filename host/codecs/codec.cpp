#include "host/codecs/codec.h"

int CheckImageSize(uint64_t width, uint64_t height, char (&why)[kReasonSize])
{
    if (width >= 1 && height >= 1 && width <= kLargestImageWidth && height <= kLargestImageHeight) return 1;
    SetReason(why, "its size %llu x %llu is not supported", static_cast<unsigned long long>(width),
              static_cast<unsigned long long>(height));
    return 0;
}

void LowerFirstLetter(char* text)
{
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (capital(text[0]) && !capital(text[1])) text[0] = static_cast<char>(text[0] - 'A' + 'a');
}

double UsableDpi(double dpi)
{
    return dpi > 0.0 && dpi < 1e9 ? dpi : 0.0;
}

double DpiFromPerCentimetre(double per_centimetre)
{
    return UsableDpi(per_centimetre * 2.54);
}
