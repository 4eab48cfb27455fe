# The window half of the platform layer: window registry and waits, message
# and input boxes, shell open, window tools, the wrapping label, what
# assistive technology is told of the windows.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_context.h
  ${CMAKE_CURRENT_LIST_DIR}/window_registry.h ${CMAKE_CURRENT_LIST_DIR}/window_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_access.h ${CMAKE_CURRENT_LIST_DIR}/window_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prompter.h ${CMAKE_CURRENT_LIST_DIR}/prompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell.h ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_tools.h ${CMAKE_CURRENT_LIST_DIR}/window_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wrapping_label.h ${CMAKE_CURRENT_LIST_DIR}/wrapping_label.cpp)
