# The preview's row arithmetic: platform-free.
list(APPEND ZQ_PURE_SOURCES
    options/preview_row.cpp
)
# The dialog, its preview painting and the set-up call: Windows code.
list(APPEND ZQ_WIN_SOURCES
    options/preview.cpp
    options/options_dialog.cpp
)
