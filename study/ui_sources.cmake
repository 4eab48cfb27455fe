# The flash-card and study-saver window "Security" and the module routines
# for screen savers.
target_sources(tamsel_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sec_form.h ${CMAKE_CURRENT_LIST_DIR}/sec_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module1_saver.h ${CMAKE_CURRENT_LIST_DIR}/module1_saver.cpp)
