# What a user waits for (included by bench/CMakeLists.txt): the stock list, the cart and the
# add-to-cart dialog on the program's own pages against the kolvex-server program on loopback.
add_executable(bench_bekleme ${CMAKE_CURRENT_LIST_DIR}/bench_bekleme.cpp ${CMAKE_CURRENT_LIST_DIR}/trafik.h
                             ${CMAKE_CURRENT_LIST_DIR}/ciplaksorgu.h ${CMAKE_CURRENT_LIST_DIR}/katalog.h)
target_link_libraries(bench_bekleme PRIVATE kolvex_options kolvex_catalogue kolvex_ordering kolvex_remote
                                            kolvex_server_core Qt6::Test benchmark::benchmark)
target_include_directories(bench_bekleme PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/server ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_bekleme PRIVATE KOLVEX_SERVER_PROGRAM="$<TARGET_FILE:kolvex-server>")
add_dependencies(bench_bekleme kolvex-server)
kolvex_strict_strings(bench_bekleme)
