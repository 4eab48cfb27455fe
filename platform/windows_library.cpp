// The window library; each folder adds its windows through ui_sources.cmake.
