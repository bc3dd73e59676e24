# F1 in an application to VM_DISPLAY_PANEL at the viewer: with the viewer
# known (one post), the key against the request it makes (goal: at most
# 1.1), and from cold (launcher and viewer started).
add_executable(bench_helpbridge ${CMAKE_CURRENT_LIST_DIR}/bench_helpbridge.cpp)
target_link_libraries(bench_helpbridge PRIVATE helpbridgeheaders os2testing doscalls pmwin benchmark::benchmark)
target_compile_definitions(bench_helpbridge PRIVATE OS2_DIST_DIR="${OS2_DIST_DIR}" OS2_TOOLS_DIR="${OS2_TOOLS_DIR}"
  MINIMAL_LAYER_PROGRAM="$<TARGET_FILE:bench_minimal_layer_program>"
  MINIMAL_VIEWER_PROGRAM="$<TARGET_FILE:bench_minimal_viewer_program>")
# Defined by launcher.cmake, which may come later.
add_dependencies(bench_helpbridge bench_minimal_layer_program bench_minimal_viewer_program)
foreach(t helpmgr trampo pellora)
  if(TARGET ${t})
    add_dependencies(bench_helpbridge ${t})
  endif()
endforeach()
