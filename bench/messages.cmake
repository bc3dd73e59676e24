# Round trip of a post between two processes of a running system, against
# the same round trip over a bare Unix-domain socket pair.
add_executable(bench_messages ${CMAKE_CURRENT_LIST_DIR}/bench_messages.cpp)
target_link_libraries(bench_messages PRIVATE pmwin doscalls benchmark::benchmark pthread)
