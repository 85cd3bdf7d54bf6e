// The sample picture as a PNG file, written by the image layer's PNG writer
// into memory.
#include "imageio/png_write.h"
#include "patterns/pattern_set.h"

namespace {

int AppendToFile(void* context, const uint8_t* bytes, size_t size)
{
    // context is the address of out, passed to BeginPngWrite below; each call appends, so the
    // pieces join in the order they arrive.
    auto* file = static_cast<ByteVector*>(context);
    file->insert(file->end(), bytes, bytes + size);
    return 1;
}

}  // namespace

int EncodePng(const RgbImage& image, ByteVector* file)
{
    if (image.width < 1 || image.height < 1) return 0;
    const size_t row_bytes = 3 * static_cast<size_t>(image.width);
    if (image.rgb.size() != row_bytes * static_cast<size_t>(image.height)) return 0;

    ByteVector out;
    PngWriter* writer = nullptr;
    if (!BeginPngWrite(image.width, image.height, PngWriteOptions(), AppendToFile, &out, &writer)) return 0;
    ByteVector bgr(row_bytes);
    int ok = 1;
    for (int32_t y = 0; ok && y < image.height; ++y) {
        const uint8_t* rgb = image.rgb.data() + static_cast<size_t>(y) * row_bytes;
        for (size_t i = 0; i < row_bytes; i += 3) {
            // The writer is given rows blue first: the triple 10, 20, 30 goes over as 30, 20, 10.
            bgr[i] = rgb[i + 2];
            bgr[i + 1] = rgb[i + 1];
            bgr[i + 2] = rgb[i];
        }
        ok = WritePngRow(writer, bgr.data());
    }
    // A failed row skips the finishing step, but the writer is ended either way. *file is assigned
    // only on success, so the caller's bytes survive a failure.
    ok = ok && FinishPngWrite(writer);
    EndPngWrite(writer);
    if (ok) *file = std::move(out);
    return ok;
}
