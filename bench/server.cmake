# Benchmarks of kolvex-server (included by bench/CMakeLists.txt).
find_package(benchmark REQUIRED)
add_executable(bench_stokarama ${CMAKE_CURRENT_LIST_DIR}/bench_stokarama.cpp)
target_link_libraries(bench_stokarama PRIVATE kolvex_options kolvex_server_core benchmark::benchmark)
target_include_directories(bench_stokarama PRIVATE ${PROJECT_SOURCE_DIR}/server)
