# Drawing on a screen-sized surface: a block copy against memcpy of the same
# bytes, a filled box against a plain fill loop.
add_executable(bench_pmgpi ${CMAKE_CURRENT_LIST_DIR}/bench_pmgpi.cpp)
target_link_libraries(bench_pmgpi PRIVATE pmgpi benchmark::benchmark_main)
