# Small helpers shared by every folder's CMakeLists.txt.
#
#   gumo_library(NAME SOURCES a.cpp ... [DEPS lib ...] [PRIVATE_DEPS lib ...])
#       A static library. Include paths are the repository root, so headers are
#       included as "src/system/task.h", "network/...".
#   gumo_executable(NAME SOURCES ... [DEPS ...])
#   gumo_test(NAME SOURCES ... [DEPS ...])
#       A GoogleTest program; each TEST becomes a ctest entry.
#   gumo_fuzzer(NAME SOURCES ... [DEPS ...] [COVERS lib|lib:a.cpp,b.cpp ...] [SEEDS dir] [RUNS n]
#               [SEED_TARGET target])
#       A libFuzzer target (LLVMFuzzerTestOneInput). With clang it links libFuzzer; with
#       another compiler it links a driver that replays the seeds and random mutations of
#       them. Either way ctest runs it for a fixed number of inputs.
#       Fuzz coverage (GUMO_FUZZ_COVERAGE, clang with the sanitizers): the code it COVERS (by
#       default its DEPS; name the parser's library when it lies deeper, or only some of a shared
#       library's sources, which keeps every other program that links it at full speed) is
#       compiled with coverage instrumentation, so libFuzzer is guided through the parser's own
#       code; the test reports the functions and edges it reached there and fails on none.
#   gumo_bench(NAME SOURCES ... [DEPS ...])

set(GUMO_INCLUDE_ROOT ${CMAKE_SOURCE_DIR})

function(gumo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${GUMO_INCLUDE_ROOT})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
  if(GUMO_SYSTEM_ALLOCATOR)
    target_compile_definitions(${name} PUBLIC GUMO_SYSTEM_ALLOCATOR=1)
  endif()
endfunction()

function(gumo_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

function(gumo_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

function(gumo_fuzzer name)
  cmake_parse_arguments(A "" "SEEDS;RUNS;SEED_TARGET" "SOURCES;DEPS;COVERS" ${ARGN})
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  if(NOT A_COVERS)
    set(A_COVERS ${A_DEPS})
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(coverage OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(runargs -runs=${A_RUNS} -seed=1 -max_len=65536 -rss_limit_mb=4096)
    # The sanitizer runtime answers the instrumentation's calls in every other program that
    # links the instrumented code, so coverage needs the sanitizer build.
    if(GUMO_FUZZ_COVERAGE AND GUMO_SANITIZE)
      set(coverage ON)
    endif()
  else()
    target_link_libraries(${name} PRIVATE gumo_fuzz_driver)
    set(runargs --runs=${A_RUNS})
  endif()
  if(A_SEED_TARGET)
    add_dependencies(${name} ${A_SEED_TARGET})
  endif()
  # libFuzzer adds new inputs to the first corpus folder: give it a scratch one and read the
  # seeds from the second, so the seed folder stays as generated.
  set(scratch ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus)
  set(run $<TARGET_FILE:${name}>)
  if(coverage)
    set(folders "")
    foreach(entry ${A_COVERS})
      string(REPLACE ":" ";" parts "${entry}")
      list(POP_FRONT parts lib)
      get_target_property(dir ${lib} SOURCE_DIR)
      if(parts)
        string(REPLACE "," ";" files "${parts}")
        foreach(f ${files})
          set_source_files_properties(${dir}/${f} TARGET_DIRECTORY ${lib}
            PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
        endforeach()
      else()
        get_target_property(done ${lib} GUMO_FUZZ_INSTRUMENTED)
        if(NOT done)
          target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
          set_target_properties(${lib} PROPERTIES GUMO_FUZZ_INSTRUMENTED ON)
        endif()
      endif()
      file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
      list(APPEND folders ${dir})
    endforeach()
    string(REPLACE ";" ":" folders "${folders}")
    set(run ${CMAKE_SOURCE_DIR}/cmake/gumo_fuzz_run.sh ${CMAKE_SOURCE_DIR} ${folders} ${run})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 ${run} ${runargs} ${scratch} ${A_SEEDS})
  file(MAKE_DIRECTORY ${scratch})
  if(A_SEEDS)
    file(MAKE_DIRECTORY ${A_SEEDS})
  endif()
endfunction()

function(gumo_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
