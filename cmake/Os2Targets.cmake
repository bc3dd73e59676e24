# Helpers that give Linux targets the platform's file names and places.

# os2_fast_start(<target>): link options for what the system starts for every
# help request (programs, modules and the layer library). The C++ runtime is
# linked in, each copy private to its object (--exclude-libs), because loading
# and binding the shared libstdc++, libm and libgcc_s costs more than a whole
# minimal process start. The sanitizer and fuzz builds keep the shared
# runtime: their own run-time libraries replace its allocation routines.
function(os2_fast_start target)
  get_target_property(type ${target} TYPE)
  target_link_options(${target} PRIVATE -Wl,-O1 -Wl,--as-needed)
  if(type STREQUAL "SHARED_LIBRARY")
    # References inside the object bind at link time, not at every start.
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  endif()
  if(NOT OS2_SANITIZE AND NOT OS2_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
  endif()
endfunction()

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
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base} SUFFIX "${ext}"
    RUNTIME_OUTPUT_DIRECTORY ${dir})
  os2_program_exports(${target})
  os2_fast_start(${target})
endfunction()

# os2_program_exports(<target>): a program exports its module tables
# (os2module.h) so that the layer finds its resources, and nothing else: a
# program's whole symbol table would make every symbol lookup of the loader
# look at it, and would offer its own C++ runtime to the modules it loads.
function(os2_program_exports target)
  target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=Os2Module*")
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
  os2_fast_start(${target})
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
