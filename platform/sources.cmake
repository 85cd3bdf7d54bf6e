# The path rule, platform-free: built into every core. The services of
# platform.h are each build's own choice of win32/ or posix/ files.
list(APPEND ZQ_PURE_SOURCES
    platform/paths.cpp
)
