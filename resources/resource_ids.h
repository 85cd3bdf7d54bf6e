// Identifiers shared by the resource script and the code: the string table,
// and the controls of the two dialogs "zq_mesh" and "colorseldlg".
#pragma once

#define IDS_FILTER_TITLE 100

// Pattern options dialog "zq_mesh".
#define IDC_OPTIONS_COLOR_BUTTON 100
#define IDC_OPTIONS_SWATCH 101
#define IDC_OPTIONS_PREVIEW 102
#define IDC_OPTIONS_PATTERN_LIST 103

// Colour picker dialog "colorseldlg".
#define IDC_PICKER_DISC 100
#define IDC_PICKER_VALUE_BAR 101
#define IDC_PICKER_RED_BAR 102
#define IDC_PICKER_GREEN_BAR 103
#define IDC_PICKER_BLUE_BAR 104
#define IDC_PICKER_HUE_FIELD 105
#define IDC_PICKER_SATURATION_FIELD 106
#define IDC_PICKER_VALUE_FIELD 107
#define IDC_PICKER_RED_FIELD 108
#define IDC_PICKER_GREEN_FIELD 109
#define IDC_PICKER_BLUE_FIELD 110
#define IDC_PICKER_PREVIEW 111
#define IDC_PICKER_HUE_SPIN 112
#define IDC_PICKER_SATURATION_SPIN 113
#define IDC_PICKER_VALUE_SPIN 114
#define IDC_PICKER_RED_SPIN 115
#define IDC_PICKER_GREEN_SPIN 116
#define IDC_PICKER_BLUE_SPIN 117
#define IDC_PICKER_FIRST_SWATCH 500
#define IDC_PICKER_LAST_SWATCH 519
