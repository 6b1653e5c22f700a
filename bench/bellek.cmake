# The client's memory with a large stock list (included by bench/CMakeLists.txt): the client's
# dataset and the stock list's grid, and the server's catalogue for the packet.
add_executable(bench_bellek ${CMAKE_CURRENT_LIST_DIR}/bench_bellek.cpp)
target_link_libraries(bench_bellek PRIVATE kolvex_options kolvex_catalogue kolvex_remote kolvex_server_core
                                           benchmark::benchmark)
target_include_directories(bench_bellek PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/server ${PROJECT_SOURCE_DIR})
kolvex_strict_strings(bench_bellek)
