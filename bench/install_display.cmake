# A whole install through the wizard on a virtual X server against the same
# install without a display.
if(TARGET fitter)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_X11 REQUIRED IMPORTED_TARGET x11 xtst xfixes)
  add_executable(bench_install_display ${CMAKE_CURRENT_LIST_DIR}/bench_install_display.cpp)
  target_include_directories(bench_install_display PRIVATE ${CMAKE_SOURCE_DIR}/platform/display/tests)
  target_link_libraries(bench_install_display PRIVATE os2testing PkgConfig::BENCH_X11 benchmark::benchmark_main)
  target_compile_definitions(bench_install_display PRIVATE OS2_DIST_DIR="${OS2_DIST_DIR}")
  add_dependencies(bench_install_display fitter)
endif()
