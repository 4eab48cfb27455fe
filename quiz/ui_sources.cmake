# The windows of a quiz run: question window, answer window, exhibit and
# diagram windows, the browser they share, and their registration.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/page_view.h ${CMAKE_CURRENT_LIST_DIR}/page_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiz_windows.h ${CMAKE_CURRENT_LIST_DIR}/quiz_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quest3.h ${CMAKE_CURRENT_LIST_DIR}/quest3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theanswer.h ${CMAKE_CURRENT_LIST_DIR}/theanswer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exhibit_window.h ${CMAKE_CURRENT_LIST_DIR}/exhibit_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagram_window.h ${CMAKE_CURRENT_LIST_DIR}/diagram_window.cpp)
