/*
 * Gives the shared module state its storage, null or empty until set.
 */
#include "plugin/module.h"

void* module_instance = nullptr;
char module_dir[kPathSize] = {};
char remembered_settings_dir[kPathSize] = {};
