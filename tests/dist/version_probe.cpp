// version_probe FILE: prints the version resource of FILE as the file's
// properties show it, one "name: value" line each, strings in UTF-8:
//
//   file version: 1.2.3.0
//   product version: 1.2.3.0
//   file type: dll | app | other
//   translation: 0407 04B0
//   FileDescription: ...        (and FileVersion, InternalName, LegalCopyright,
//                                OriginalFilename, ProductName, ProductVersion)
//
// A string the resource lacks is printed as "(none)". Exit 0 when the file has
// a version resource, 1 when it has none or it cannot be read, 2 on misuse.
#include <windows.h>

#include <cstdio>
#include <vector>

static void PrintUtf8(const wchar_t* text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        fputs("(not convertible)", stdout);
        return;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    fputs(bytes.data(), stdout);
}

static void PrintFourPart(const char* label, DWORD most, DWORD least)
{
    printf("%s: %lu.%lu.%lu.%lu\n", label, static_cast<unsigned long>(HIWORD(most)),
           static_cast<unsigned long>(LOWORD(most)), static_cast<unsigned long>(HIWORD(least)),
           static_cast<unsigned long>(LOWORD(least)));
}

static const char* FileTypeName(DWORD type)
{
    if (type == VFT_DLL) return "dll";
    if (type == VFT_APP) return "app";
    return "other";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: version_probe FILE\n", stderr);
        return 2;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        fprintf(stderr, "version_probe: %s has no version resource (error %lu)\n", argv[1],
                static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, block.data())) {
        fprintf(stderr, "version_probe: cannot read the version resource of %s\n", argv[1]);
        return 1;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size) ||
        fixed_size < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        fprintf(stderr, "version_probe: %s has no fixed version block\n", argv[1]);
        return 1;
    }
    PrintFourPart("file version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintFourPart("product version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    printf("file type: %s\n", FileTypeName(fixed->dwFileType));

    // The strings are looked up under the first language the resource names.
    WORD* translation = nullptr;
    UINT translation_size = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &translation_size) ||
        translation_size < 2 * sizeof(WORD)) {
        puts("translation: (none)");
        return 0;
    }
    printf("translation: %04X %04X\n", translation[0], translation[1]);

    const wchar_t* names[] = {L"FileDescription",  L"FileVersion", L"InternalName", L"LegalCopyright",
                              L"OriginalFilename", L"ProductName", L"ProductVersion"};
    for (const wchar_t* name : names) {
        wchar_t query[128];
        wsprintfW(query, L"\\StringFileInfo\\%04X%04X\\%s", translation[0], translation[1], name);
        wchar_t* value = nullptr;
        UINT value_length = 0;
        PrintUtf8(name);
        fputs(": ", stdout);
        if (VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &value_length) &&
            value_length > 0)
            PrintUtf8(value);
        else
            fputs("(none)", stdout);
        fputs("\n", stdout);
    }
    return 0;
}
