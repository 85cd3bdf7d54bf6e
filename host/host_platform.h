// What the Windows zqhost and the native one name differently: the plug-in's
// file, the program, the defaults as the usage tells them, and whether the
// plug-in's dialogs can be shown at all.
#pragma once

#ifdef _WIN32
constexpr char kPluginFileName[] = "ZQ_MESH.dll";
constexpr char kHostProgramName[] = "zqhost.exe";
constexpr char kPluginOptionHelp[] = "the plug-in file (default: ZQ_MESH.dll beside zqhost.exe)";
constexpr char kSettingsOptionHelp[] = "the settings folder (default: %APPDATA%\\zq_mesh\\)";
constexpr int kHostShowsDialogs = 1;
#else
constexpr char kPluginFileName[] = "libzq_mesh.so";
constexpr char kHostProgramName[] = "zqhost";
constexpr char kPluginOptionHelp[] =
    "the plug-in file (default: lib/zq_mesh/libzq_mesh.so beside zqhost's bin folder, else "
    "libzq_mesh.so beside zqhost)";
constexpr char kSettingsOptionHelp[] = "the settings folder (default: $XDG_CONFIG_HOME/zq_mesh/ or ~/.config/zq_mesh/)";
// The set-up dialog is Windows code; natively zqhost config does its job.
constexpr int kHostShowsDialogs = 0;
#endif
