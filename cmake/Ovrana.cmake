# Build helpers shared by every folder: one library per source folder, tests,
# fuzz targets and benchmarks, all with the same warnings and sanitizer flags.

set(OV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wformat=2 -Wnon-virtual-dtor -Wold-style-cast -Wcast-align)

add_library(ov_options INTERFACE)
target_include_directories(ov_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(ov_options INTERFACE ${OV_WARNINGS})
# The optimiser's null-dereference guesses are kept for the system's own code;
# in test programs GoogleTest's macros and the stream headers they pull in set
# them off (a target opts out with the property OV_TEST_PROGRAM).
target_compile_options(ov_options INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:OV_TEST_PROGRAM>>>:-Wnull-dereference>)
if(OV_SANITIZE)
  target_compile_options(ov_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(ov_options INTERFACE -fsanitize=address,undefined)
endif()
if(OV_FUZZ)
  # Every library is instrumented for coverage; only the fuzz targets get the driver.
  # Undefined behaviour ends the run like a crash, so that the fuzzer reports it.
  target_compile_options(ov_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=all)
  target_link_options(ov_options INTERFACE -fsanitize=address,undefined)
endif()

# ov_library(NAME DEPS dep...) : a static library of every .cpp in the calling folder.
function(ov_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_link_libraries(${name} PUBLIC ov_options ${ARG_DEPS} PRIVATE ${ARG_SYSTEM})
  else()
    add_library(${name} INTERFACE ${headers})
    target_link_libraries(${name} INTERFACE ov_options ${ARG_DEPS} ${ARG_SYSTEM})
  endif()
endfunction()

# The leak check's rules for a program of this project (tests/support/
# LeakSuppressions.cpp): the known blocks of the desktop libraries, and no
# shared module unloaded, so that the driver's blocks stay reachable. Every
# test program has them; every other program in the sanitizer flavour.
set(OV_LEAK_RULES ${PROJECT_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)

# ov_program(NAME) : what every program of the project (not a test) gets.
function(ov_program name)
  if(OV_SANITIZE)
    target_sources(${name} PRIVATE ${OV_LEAK_RULES})
  endif()
endfunction()

# ov_test(NAME DEPS dep...) : one GoogleTest program of every .cpp in the calling folder.
function(ov_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${OV_LEAK_RULES})
  target_link_libraries(${name} PRIVATE ov_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE -Wno-old-style-cast)
  set_target_properties(${name} PROPERTIES OV_TEST_PROGRAM ON)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit;${ARG_LABELS}")
endfunction()

# ov_fuzz(NAME SOURCE DEPS dep...) : a libFuzzer target run for OV_FUZZ_SECONDS by ctest.
function(ov_fuzz name source)
  if(NOT OV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ov_options ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_options(${name} PRIVATE -Wno-old-style-cast)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME fuzz.${name}
           COMMAND ${name} -max_total_time=${OV_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                   -print_final_stats=1 ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# ov_bench(NAME SOURCE DEPS dep...) : a Google Benchmark program.
function(ov_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ov_options ${ARG_DEPS} benchmark::benchmark)
  target_compile_options(${name} PRIVATE -Wno-old-style-cast)
endfunction()
