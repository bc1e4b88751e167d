# ruckmoor_test(name SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(ruckmoor_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  ruckmoor_layer(${name} LAYER top)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  ruckmoor_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# ruckmoor_bench(name SOURCES ... LIBS ...): one Google Benchmark executable (not run by ctest);
# it exits with 1 when a benchmark could not measure.
function(ruckmoor_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES} ${PROJECT_SOURCE_DIR}/bench/common/BenchMain.cpp)
  ruckmoor_layer(${name} LAYER top)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  ruckmoor_warnings(${name})
endfunction()
