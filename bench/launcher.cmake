# Whole launcher runs that hand a request to a running viewer, against
# starting and ending a minimal C program the same way.
add_executable(bench_minimal_program ${CMAKE_CURRENT_SOURCE_DIR}/launcher_minimal.c)
add_executable(bench_minimal_layer_program ${CMAKE_CURRENT_SOURCE_DIR}/launcher_minimal_layer.cpp)
# Built as the system's programs are.
os2_program_exports(bench_minimal_layer_program)
os2_fast_start(bench_minimal_layer_program)
os2_static_layer(bench_minimal_layer_program WHOLE)
target_link_libraries(bench_minimal_layer_program PRIVATE doscalls pmwin pmshapi)
# The same program linked as the stand-in viewer is (the layer inside, the
# host's shared C library for the display back ends).
add_executable(bench_minimal_viewer_program ${CMAKE_CURRENT_SOURCE_DIR}/launcher_minimal_layer.cpp)
os2_program_exports(bench_minimal_viewer_program)
os2_fast_start(bench_minimal_viewer_program)
os2_static_layer(bench_minimal_viewer_program)
target_link_libraries(bench_minimal_viewer_program PRIVATE doscalls pmwin pmshapi)
add_executable(bench_launcher ${CMAKE_CURRENT_SOURCE_DIR}/bench_launcher.cpp)
target_link_libraries(bench_launcher PRIVATE benchmark::benchmark os2testing pmwin os2headers)
target_compile_definitions(bench_launcher PRIVATE
  OS2_DIST_DIR="${OS2_DIST_DIR}" OS2_TOOLS_DIR="${OS2_TOOLS_DIR}"
  MINIMAL_PROGRAM="$<TARGET_FILE:bench_minimal_program>"
  MINIMAL_LAYER_PROGRAM="$<TARGET_FILE:bench_minimal_layer_program>")
foreach(t trampo pellora pmprintf bench_minimal_program bench_minimal_layer_program)
  if(TARGET ${t})
    add_dependencies(bench_launcher ${t})
  endif()
endforeach()
