# Text blocks in the shared text heap: allocate and free, on an empty and on
# a fragmented heap, and from several threads at once.
add_executable(bench_sharedheap ${CMAKE_CURRENT_SOURCE_DIR}/bench_sharedheap.cpp)
target_link_libraries(bench_sharedheap PRIVATE launcherunits os2testing benchmark::benchmark_main)
