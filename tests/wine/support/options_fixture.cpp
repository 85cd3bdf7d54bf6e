/*
 * Surrounds each test with a plug-in copy, a settings folder and a parent window, and runs
 * FilterOption under RunWithDialog.
 */
#include "support/options_fixture.h"

#include "support/dialog_driver.h"

void OptionsTest::SetUp()
{
    copy = CopyPlugin("options");
    settings_dir = MakeScratchDir("settings");
    parent = CreateRecordingWindow();
    // Checked last: TearDown runs even after a failure here and needs the members set.
    ASSERT_NE(nullptr, copy.plugin.options);
}

void OptionsTest::TearDown()
{
    DestroyWindow(parent);
    UnloadPlugin(copy);
    RemoveTree(settings_dir);
}

void OptionsTest::AddPattern(const std::string& name, const std::vector<uint8_t>& bytes)
{
    WriteFileBytes(copy.pattern_dir + name, bytes);
}

int OptionsTest::Run(const std::function<void(HWND)>& drive)
{
    return RunWithDialog("Muster", [&] { return copy.plugin.options(parent, settings_dir.c_str()); }, drive);
}
