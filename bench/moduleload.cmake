# What the ELF reader's check costs a program that loads a module: the help
# bridge as the sample application loads it. The reader's source is built
# into the benchmark, as into its fuzz target (it is internal to the layer).
add_executable(bench_moduleload ${CMAKE_CURRENT_LIST_DIR}/bench_moduleload.cpp
  ${CMAKE_SOURCE_DIR}/platform/doscalls/elfimage.cpp)
target_include_directories(bench_moduleload PRIVATE ${CMAKE_SOURCE_DIR}/platform/doscalls)
target_link_libraries(bench_moduleload PRIVATE benchmark::benchmark os2testing doscalls)
target_compile_definitions(bench_moduleload PRIVATE OS2_DIST_DIR="${OS2_DIST_DIR}")
if(TARGET helpmgr)
  add_dependencies(bench_moduleload helpmgr)
endif()
