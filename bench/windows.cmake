# Finding a child window by id among its siblings (goal: under 5 us among 50).
add_executable(bench_windows ${CMAKE_CURRENT_LIST_DIR}/bench_windows.cpp)
target_link_libraries(bench_windows PRIVATE pmwin doscalls benchmark::benchmark)
