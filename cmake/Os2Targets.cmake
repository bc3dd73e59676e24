# Helpers that give Linux targets the platform's file names and places.

# What the layer's interfaces (doscalls, pmwin ...) link: the archive for a
# program marked with os2_static_layer, else the shared library.
set(OS2_LAYER_LINK "$<IF:$<BOOL:$<TARGET_PROPERTY:OS2_STATIC_LAYER>>,os2layer_static,os2layer>")

# os2_static_layer(<target> [WHOLE]): the program takes the layer into its
# own executable. A module linked to the layer's shared library (the help
# bridge, the class library ...) would bring a second copy of the layer's
# state into it: DosLoadModule refuses such a module there.
#
# Outside the sanitizer and fuzz builds the program is also linked at a fixed
# address and without the sections nothing refers to: a position-independent
# program has thousands of relative relocations to apply at every start, each
# page they touch copied, which cost more than the loading itself (measured:
# a minimal layer program 0.83 ms of processor time against 0.53 ms).
# Such a program leaves the layer's debugging data out: it is installed and
# copied as a file, and with that data it was seven times the size of the
# program with the shared layer.
#
# The program is placed at the top of the shared memory arena
# (0x20000000-0x70000000, platform/doscalls/sharedmem.cpp), not at the
# usual 0x400000: the host starts the heap of a fixed-address program up to
# 1 GiB above its end, which put it inside the arena in about half the
# starts, and a shared object lying there could then not be given to the
# program at its address.
#
# WHOLE: the C library is linked in too, so no dynamic loader runs at the
# program's start (measured: a minimal layer program 0.50 ms against 0.68 ms
# with the shared C library, a minimal C program 0.56 ms). For a program that
# shows no window and loads no module: back ends and modules are shared
# objects linked to the host's C library, which would come as a second one,
# so the layer refuses them there (DosLoadModule with an error and a trace
# line). The launcher goes on as its twin on the shared layer when its debug
# log needs a module (launcher/CMakeLists.txt).
function(os2_static_layer target)
  cmake_parse_arguments(S "WHOLE" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES OS2_STATIC_LAYER ON)
  if(NOT OS2_SANITIZE AND NOT OS2_FUZZ)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_options(${target} PRIVATE -no-pie -Wl,-Ttext-segment=0x70000000 -Wl,--gc-sections
      -Wl,--strip-debug)
    if(S_WHOLE)
      target_link_options(${target} PRIVATE -static)
      set_target_properties(${target} PROPERTIES OS2_C_LIBRARY_INSIDE ON)
    endif()
  endif()
endfunction()

# os2_fast_start(<target>): link options for what the system starts for every
# help request (programs, modules and the layer library). The C++ runtime is
# linked in, each copy private to its object (--exclude-libs), because loading
# and binding the shared libstdc++, libm and libgcc_s costs more than a whole
# minimal process start; a target that links shared libraries of the project
# besides the layer keeps the shared runtime (below). The sanitizer and fuzz
# builds keep the shared runtime: their own run-time libraries replace its
# allocation routines.
#
# Code and read-only data share one segment (-z noseparate-code): the loader
# maps two segments per object instead of four. A program that links no
# shared library of the project but the layer (which the loader finds by its
# full path, see platform/doscalls/CMakeLists.txt) gets no run path, so the
# loader does not probe the run path's folders for the C library.
function(os2_fast_start target)
  get_target_property(type ${target} TYPE)
  target_link_options(${target} PRIVATE -Wl,-O1 -Wl,--as-needed -Wl,-z,noseparate-code)
  if(type STREQUAL "SHARED_LIBRARY")
    # References inside the object bind at link time, not at every start.
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  endif()
  # Decided once every folder has made its targets and links (a deferred
  # call reads variables when it runs, so the name goes in as text).
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _os2_drop_run_path [[${target}]])")
endfunction()

# os2_depends_later(<target> <targets...>): <target> is built after each of
# the given targets that exists once every folder has made its targets; for
# a test that copies a program or module of a folder read after its own.
function(os2_depends_later target)
  list(JOIN ARGN " " deps)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _os2_add_existing_dependencies [[${target}]] ${deps})")
endfunction()

function(_os2_add_existing_dependencies target)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
endfunction()

# Whether a link item needs the run path: a shared library of the project
# other than the layer, or a host library given by its path.
function(_os2_needs_run_path item result)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  set(${result} FALSE PARENT_SCOPE)
  if(item STREQUAL OS2_LAYER_LINK)
    return()
  endif()
  if(TARGET ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(type ${item} TYPE)
    if(item STREQUAL "os2layer" OR item STREQUAL "os2layer_static")
      return()
    endif()
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "UNKNOWN_LIBRARY")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    set(deps)
    get_target_property(ilibs ${item} INTERFACE_LINK_LIBRARIES)
    if(ilibs)
      list(APPEND deps ${ilibs})
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${item} LINK_LIBRARIES)
      if(libs)
        list(APPEND deps ${libs})
      endif()
    endif()
    foreach(dep ${deps})
      _os2_needs_run_path("${dep}" needs)
      if(needs)
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  elseif(item MATCHES "\\.so" OR item MATCHES "^\\$<")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# A target that links a shared library of the project other than the layer
# keeps the shared C++ runtime too: an exception thrown in such a library
# (the class library's conversion and I/O errors) must be caught by the
# program's own handlers, which a private copy of the runtime cannot do.
function(_os2_drop_run_path target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    foreach(item ${libs})
      _os2_needs_run_path("${item}" needs)
      if(needs)
        return()
      endif()
    endforeach()
  endif()
  set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON)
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

# os2_layer_module(<name> [PRIVATE <libs...>] [TEST_LIBS <libs...>]): a module
# of the platform layer: the calling folder's *.cpp compiled into the layer
# (os2layerobj, made by platform/doscalls), <name> an interface target for
# it, and, when the folder has tests/*.cpp, its test program <name>_tests,
# which sees the folder's own headers (what the layer's modules share).
function(os2_layer_module name)
  cmake_parse_arguments(M "" "" "PRIVATE;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "fuzz_[^/]*\\.cpp$")
  if(sources)
    target_sources(os2layerobj PRIVATE ${sources})
  endif()
  if(M_PRIVATE)
    target_link_libraries(os2layerobj PRIVATE ${M_PRIVATE})
    target_link_libraries(os2layer PRIVATE ${M_PRIVATE})
    target_link_libraries(os2layer_static PRIVATE ${M_PRIVATE})
  endif()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${OS2_LAYER_LINK})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    os2_test(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_LIBS})
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

# os2_test(<target> [NO_CHILD_LEAK_CHECK] <sources...>): one test program per
# folder, each test case run as its own process by CTest (so each gets a
# fresh system root). NO_CHILD_LEAK_CHECK: in the sanitizer build the
# programs the tests start (os2test::spawn) run without the leak check, whose
# start and scan at exit each of them pays; for tests that start the same
# programs by the hundred, whose leaks other tests look for. The test program
# itself keeps it.
function(os2_test target)
  cmake_parse_arguments(T "NO_CHILD_LEAK_CHECK" "" "" ${ARGN})
  set(properties TIMEOUT 120)
  if(T_NO_CHILD_LEAK_CHECK AND OS2_SANITIZE)
    list(APPEND properties ENVIRONMENT OS2_TEST_CHILD_ASAN_OPTIONS=detect_leaks=0)
  endif()
  add_executable(${target} ${T_UNPARSED_ARGUMENTS})
  # The test program's own code at -O1 in an optimised build: its time goes
  # to the layer and the programs it starts, which keep the build's level,
  # and its sources (GoogleTest's macros by the hundred) compile a quarter
  # faster than at -O2.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  target_link_libraries(${target} PRIVATE os2testing os2testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    OS2_DIST_DIR="${OS2_DIST_DIR}" OS2_TOOLS_DIR="${OS2_TOOLS_DIR}"
    OS2_FIXTURES_DIR="${OS2_FIXTURES_DIR}" OS2_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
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
