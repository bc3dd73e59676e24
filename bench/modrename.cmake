# Renaming an import in LX files of very different sizes: the module renamer
# reads only headers and name tables, so the time must not follow the size.
add_executable(bench_modrename ${CMAKE_CURRENT_SOURCE_DIR}/bench_modrename.cpp)
target_link_libraries(bench_modrename PRIVATE labelfix os2testing benchmark::benchmark_main)
