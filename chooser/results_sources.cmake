# The results window's computations, the history report and the chart data.
set(results_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(tamsel_results_core STATIC
  ${results_dir}/finalscore_core.h ${results_dir}/finalscore_core.cpp
  ${results_dir}/history_report.h ${results_dir}/history_report.cpp
  ${results_dir}/pie_chart.h ${results_dir}/pie_chart.cpp)
target_link_libraries(tamsel_results_core PUBLIC tamsel_startup_core tamsel_platform_core tamsel_model Qt6::Core)
