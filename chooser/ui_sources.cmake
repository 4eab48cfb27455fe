# The test chooser window, its tip-of-the-day dialog and the upgrade check's
# download.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/upgrade_check.h ${CMAKE_CURRENT_LIST_DIR}/upgrade_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tip_of_the_day.h ${CMAKE_CURRENT_LIST_DIR}/tip_of_the_day.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pick_a_quiz.h ${CMAKE_CURRENT_LIST_DIR}/pick_a_quiz.cpp)
