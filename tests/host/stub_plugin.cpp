// A DLL that loads like the plug-in but has none of its exports, for the
// host's "export missing" errors.
extern "C" __declspec(dllexport) int ZqStubMarker() { return 1; }
