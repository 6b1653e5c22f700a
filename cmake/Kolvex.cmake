# Shared compile settings and helpers for the project's libraries, programs and tests.

set(KOLVEX_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KOLVEX_WARNINGS -Wshadow=local)
else()
  list(APPEND KOLVEX_WARNINGS -Wshadow-uncaptured-local)
endif()

option(KOLVEX_WERROR "Treat warnings as errors (the test command turns it on)" OFF)
if(KOLVEX_WERROR)
  list(APPEND KOLVEX_WARNINGS -Werror)
endif()

add_library(kolvex_options INTERFACE)
target_compile_options(kolvex_options INTERFACE ${KOLVEX_WARNINGS})
# Qt without its lower-case keywords (Q_SIGNALS, Q_SLOTS, Q_EMIT), without implicit conversion
# of a QString to 8-bit text, and with lazy string concatenation (write QString, not auto, for
# the result of a +). The conversion the other way is set per target below.
target_compile_definitions(kolvex_options INTERFACE QT_NO_KEYWORDS QT_NO_FOREACH
    QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER QT_DISABLE_DEPRECATED_BEFORE=0x060000)

# Program code names the encoding of every 8-bit string it makes a QString of. Tests may still
# write UTF-8 string literals where a QString is expected (Qt's restricted mode): their tables
# are mostly Turkish text. Private to each target, so a test never inherits the strict mode.
function(kolvex_strict_strings target)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
endfunction()
if(KOLVEX_SANITIZE)
  target_compile_options(kolvex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  target_link_options(kolvex_options INTERFACE -fsanitize=address,undefined)
  # bounds checks in the standard containers: an index past size() but within capacity is
  # not an address error
  target_compile_definitions(kolvex_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# kolvex_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library for one folder; the folder's parent (src/ or server/) is its include root.
function(kolvex_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC kolvex_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  kolvex_strict_strings(${name})
endfunction()

# kolvex_add_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One QtTest class per file; run by CTest with the offscreen platform and the shared fixtures path.
function(kolvex_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kolvex_options Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QT_RESTRICTED_CAST_FROM_ASCII)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KOLVEX_SHARED=${KOLVEX_SHARED_DIR};QT_LOGGING_RULES=qt.qpa.*=false;ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
