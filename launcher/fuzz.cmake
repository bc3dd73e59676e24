# libFuzzer target over the command-line parser, with argument strings of at
# most 255 characters as the launcher hands them over. The parser is compiled
# into the target so that it is instrumented for coverage.
os2_fuzz(fuzz_cmdline ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_cmdline.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CmdLineParameterUnit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LauncherUnits.cpp)
if(TARGET fuzz_cmdline)
  target_include_directories(fuzz_cmdline PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(fuzz_cmdline PRIVATE kel rtl doscalls pmwin)
endif()
