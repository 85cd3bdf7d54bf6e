// A module that loads like the plug-in but has none of its exports, for the
// host's "export missing" errors: a DLL for zqhost.exe, a shared library for
// the native zqhost.
#ifdef _WIN32
extern "C" __declspec(dllexport) int ZqStubMarker() { return 1; }
#else
extern "C" __attribute__((visibility("default"))) int ZqStubMarker() { return 1; }
#endif
