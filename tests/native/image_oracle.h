// Outside oracles for image files: ImageMagick writes and decodes them, and
// pngcheck judges PNG files. Both are Debian packages (scripts/setup-deps).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace oracle {

// The paths the build found (cmake/image_tools.cmake).
constexpr char kImageMagick[] = ZQ_CONVERT;
constexpr char kPngCheck[] = ZQ_PNGCHECK;

// Runs a shell command and gives its standard output; its exit status in *status.
inline std::vector<uint8_t> RunCommand(const std::string& command, int* status)
{
    std::vector<uint8_t> output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return output;
    }
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.insert(output.end(), buffer, buffer + got);
    int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// ImageMagick with these arguments (an image to make and where to write it);
// a test failure when it fails.
inline void ImageMagickWrites(const std::string& arguments)
{
    int status = 0;
    RunCommand(std::string(kImageMagick) + " " + arguments + " 2>&1", &status);
    EXPECT_EQ(0, status) << "ImageMagick could not run: " << arguments;
}

// The file's pixels as ImageMagick decodes them: red, green, blue bytes, the
// top row first; its size as "W H" in *size.
inline std::vector<uint8_t> ImageMagickRgb(const std::string& path, std::string* size)
{
    int status = 0;
    std::vector<uint8_t> info =
        RunCommand(std::string(kImageMagick) + " '" + path + "' -format '%w %h' info: 2>/dev/null", &status);
    EXPECT_EQ(0, status) << "ImageMagick cannot read " << path;
    *size = std::string(info.begin(), info.end());
    std::vector<uint8_t> rgb =
        RunCommand(std::string(kImageMagick) + " '" + path + "' -depth 8 rgb:- 2>/dev/null", &status);
    EXPECT_EQ(0, status) << "ImageMagick cannot decode " << path;
    return rgb;
}

// pngcheck -v on the file: its report, and whether it found no error.
inline bool PngCheckAccepts(const std::string& path, std::string* report)
{
    int status = 0;
    std::vector<uint8_t> text = RunCommand(std::string(kPngCheck) + " -v '" + path + "' 2>&1", &status);
    *report = std::string(text.begin(), text.end());
    return status == 0 && report->find("No errors detected") != std::string::npos;
}

inline std::string SizeText(int32_t width, int32_t height)
{
    return std::to_string(width) + " " + std::to_string(height);
}

}  // namespace oracle
