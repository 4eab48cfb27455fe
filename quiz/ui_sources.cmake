# The windows of a quiz run: question window, answer window, exhibit and
# diagram windows, the browser view of the pages, and their registration.
# The browser engine itself is the library tamsel_browser (web_engine/),
# loaded when the first page needs it.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/browser.h
  ${CMAKE_CURRENT_LIST_DIR}/page_engine.h ${CMAKE_CURRENT_LIST_DIR}/page_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_view.h ${CMAKE_CURRENT_LIST_DIR}/page_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiz_windows.h ${CMAKE_CURRENT_LIST_DIR}/quiz_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quest3.h ${CMAKE_CURRENT_LIST_DIR}/quest3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theanswer.h ${CMAKE_CURRENT_LIST_DIR}/theanswer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exhibit_window.h ${CMAKE_CURRENT_LIST_DIR}/exhibit_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagram_window.h ${CMAKE_CURRENT_LIST_DIR}/diagram_window.cpp)
target_compile_definitions(tamsel_windows PRIVATE
  TAMSEL_BROWSER_LIBRARY_NAME="$<TARGET_FILE_NAME:tamsel_browser>"
  TAMSEL_BROWSER_LIBRARY_BUILT="$<TARGET_FILE:tamsel_browser>"
  TAMSEL_BUILD_TREE="${CMAKE_BINARY_DIR}")
add_dependencies(tamsel_windows tamsel_browser)
