// A test of the options dialog: a module folder with a fresh plug-in, a parent
// window and a settings folder, and the dialog run while a second thread
// drives it.
#pragma once

#include "support/dialog_patterns.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void AddPattern(const std::string& name, const std::vector<uint8_t>& bytes);
    // FilterOption's result; drive gets the dialog "Muster" once it is shown.
    int Run(const std::function<void(HWND)>& drive);

    PluginCopy copy;
    std::string settings_dir;
    HWND parent = nullptr;
};
