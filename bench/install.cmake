# Installing a 256 MiB help file through the installer's own InstallFile
# against cp.
if(TARGET fitterunits)
  add_executable(bench_install ${CMAKE_CURRENT_SOURCE_DIR}/bench_install.cpp)
  target_link_libraries(bench_install PRIVATE fitterunits labelfix os2testing benchmark::benchmark_main)
endif()
