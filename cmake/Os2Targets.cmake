# Helpers that give Linux targets the platform's file names and places.

# os2_program(<target> <FileName.exe> DIST|TOOLS <sources...>)
function(os2_program target filename where)
  add_executable(${target} ${ARGN})
  if(where STREQUAL "DIST")
    set(dir ${OS2_DIST_DIR})
  else()
    set(dir ${OS2_TOOLS_DIR})
  endif()
  get_filename_component(base ${filename} NAME_WE)
  get_filename_component(ext ${filename} EXT)
  # Programs export their symbols so the layer finds their resource table.
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base} SUFFIX "${ext}"
    RUNTIME_OUTPUT_DIRECTORY ${dir} ENABLE_EXPORTS ON)
endfunction()

# os2_module(<target> <NAME.DLL> DIST|TOOLS <sources...>): a module the layer
# loads with DosLoadModule (a Linux shared object with an export table).
function(os2_module target filename where)
  add_library(${target} SHARED ${ARGN})
  if(where STREQUAL "DIST")
    set(dir ${OS2_DIST_DIR})
  else()
    set(dir ${OS2_TOOLS_DIR})
  endif()
  get_filename_component(base ${filename} NAME_WE)
  get_filename_component(ext ${filename} EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${base} SUFFIX "${ext}"
    LIBRARY_OUTPUT_DIRECTORY ${dir})
endfunction()

# os2_layer_module(<name> [PUBLIC <libs...>] [PRIVATE <libs...>] [TEST_LIBS <libs...>]):
# a module of the platform layer from the calling folder's *.cpp, as a shared
# library (so that a program and every module it loads share one copy of the
# layer's per-process state) in the layer's library folder, and, when the
# folder has tests/*.cpp, its test program <name>_tests linked to it.
function(os2_layer_module name)
  cmake_parse_arguments(M "" "" "PUBLIC;PRIVATE;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${sources})
  target_link_libraries(${name} PUBLIC os2headers ${M_PUBLIC} PRIVATE ${M_PRIVATE})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${OS2_LIB_DIR})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    os2_test(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_LIBS})
  endif()
endfunction()

# os2_test(<target> <sources...>): one test program per folder, each test case
# run as its own process by CTest (so each gets a fresh system root).
function(os2_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE os2testing os2testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    OS2_DIST_DIR="${OS2_DIST_DIR}" OS2_TOOLS_DIR="${OS2_TOOLS_DIR}"
    OS2_FIXTURES_DIR="${OS2_FIXTURES_DIR}" OS2_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()

# os2_fuzz(<target> <seed corpus dir> <sources...>): a libFuzzer target, built
# only in the fuzz preset, with a short bounded run registered as a test.
function(os2_fuzz target corpus)
  if(NOT OS2_FUZZ)
    return()
  endif()
  add_executable(${target} ${ARGN})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzzers ${target})
  # add_test takes one command: the run's own corpus folder is made here.
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${target}-corpus)
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${target}.bounded_run
    COMMAND $<TARGET_FILE:${target}> -max_total_time=20 -timeout=10 -rss_limit_mb=2048 ${workdir} ${corpus})
  set_tests_properties(${target}.bounded_run PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
