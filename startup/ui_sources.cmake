# The start-up windows: main frame, splash, welcome and About windows, the
# balloon tooltip, and the shared routines that work on windows.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/builtin_pictures.h ${CMAKE_CURRENT_LIST_DIR}/builtin_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ctooltip.h ${CMAKE_CURRENT_LIST_DIR}/ctooltip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mdi_main.h ${CMAKE_CURRENT_LIST_DIR}/mdi_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loading.h ${CMAKE_CURRENT_LIST_DIR}/loading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/welcome.h ${CMAKE_CURRENT_LIST_DIR}/welcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about1.h ${CMAKE_CURRENT_LIST_DIR}/about1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module1_ui.h ${CMAKE_CURRENT_LIST_DIR}/module1_ui.cpp)
