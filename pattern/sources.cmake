list(APPEND ZQ_PURE_SOURCES
    pattern/dib.cpp
    pattern/convert.cpp
    pattern/library.cpp
)
