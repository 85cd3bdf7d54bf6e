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
// Installed, zqhost is PREFIX/bin/zqhost and the library is under PREFIX/lib.
constexpr char kPluginOptionHelp[] = "the plug-in file (default: PREFIX/lib/zq_mesh/libzq_mesh.so, else beside zqhost)";
constexpr char kSettingsOptionHelp[] = "the settings folder (default: ~/.config/zq_mesh/, or in $XDG_CONFIG_HOME)";
// The set-up dialog is Windows code; natively zqhost config does its job.
constexpr int kHostShowsDialogs = 0;
#endif
