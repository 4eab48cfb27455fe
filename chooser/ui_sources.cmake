# The test chooser window, its tip-of-the-day dialog and the upgrade check's
# download. chooser_settings, upgrade_verdict and tips_file use no window
# (QtCore only) and belong with the chooser's core library.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chooser_settings.h ${CMAKE_CURRENT_LIST_DIR}/chooser_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upgrade_verdict.h ${CMAKE_CURRENT_LIST_DIR}/upgrade_verdict.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tips_file.h ${CMAKE_CURRENT_LIST_DIR}/tips_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upgrade_check.h ${CMAKE_CURRENT_LIST_DIR}/upgrade_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tip_of_the_day.h ${CMAKE_CURRENT_LIST_DIR}/tip_of_the_day.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pick_a_quiz.h ${CMAKE_CURRENT_LIST_DIR}/pick_a_quiz.cpp)
