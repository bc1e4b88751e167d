# libFuzzer targets (RUCKMOOR_FUZZ=ON, clang only). Every object of such a build is instrumented
# for coverage and checked by AddressSanitizer and UndefinedBehaviorSanitizer; only the targets
# link libFuzzer's main.
#
#   ruckmoor_fuzz_target(fuzz_lan_datagram SOURCES LanDatagramFuzz.cpp LIBS net)
#
# adds the executable, its seed corpus folder fuzz/corpus/<name>/ and its place in the
# `fuzzers` target that `make fuzz` and `make test` build.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "RUCKMOOR_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
# clang 14 cannot emit the function-type check for coroutine frames ("Cannot represent a
# difference across sections"), so that one check of UndefinedBehaviorSanitizer stays off.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
add_custom_target(fuzzers)

function(ruckmoor_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  ruckmoor_layer(${name} LAYER top)
  ruckmoor_warnings(${name})
  add_dependencies(fuzzers ${name})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    message(WARNING "fuzz target ${name} has no seed corpus in fuzz/corpus/${name}")
  endif()
endfunction()
