# The results window, its chart players and the history mail.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/finalscore_window.h ${CMAKE_CURRENT_LIST_DIR}/finalscore_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pie_chart_view.h ${CMAKE_CURRENT_LIST_DIR}/pie_chart_view.cpp)
