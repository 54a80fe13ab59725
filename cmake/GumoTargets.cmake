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

# The environment of every GoogleTest test under ctest: SDL without a display or a sound device,
# and headless frames drawn only when read back (src/platform/gpu/lazy_device.h).
set(GUMO_TEST_ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;GUMO_LAZY_FRAMES=1")

# Unity builds (GUMO_UNITY_BUILD) compile a target's sources in batches, one translation unit
# per batch, so names at file scope (anonymous namespaces, statics) of the files in a batch
# meet. A file whose names clash with another's of its target is better given names of its own;
# where that is not simple, list it here (path from the repository root) to compile it alone.
include(GumoUnitySkip)
function(gumo_unity_skip)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(rel IN_LIST GUMO_UNITY_SKIP)
      set_source_files_properties(${s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(gumo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  gumo_unity_skip(${A_SOURCES})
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
  gumo_unity_skip(${A_SOURCES})
  target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# Test programs are grouped per folder so that each folder's tests link once: the first gumo_test
# of a folder makes the folder's program (named as that call says), every later one an object
# library of the same name linked into it, so target_compile_definitions, add_dependencies and
# the like on any of the names keep working. A source file already in the folder's program is
# not compiled again. build/tests/<later name> is a small script that runs the folder's program,
# so `build/tests/<name> --gtest_filter=...` works for every name.
function(gumo_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  get_directory_property(host GUMO_TEST_HOST)
  get_directory_property(seen GUMO_TEST_SOURCES)
  set(sources "")
  foreach(s ${A_SOURCES})
    get_filename_component(abs ${s} ABSOLUTE)
    if(NOT abs IN_LIST seen)
      list(APPEND sources ${s})
      list(APPEND seen ${abs})
    endif()
  endforeach()
  set_directory_properties(PROPERTIES GUMO_TEST_SOURCES "${seen}")
  if(NOT host)
    add_executable(${name} ${sources})
    gumo_unity_skip(${sources})
    target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Linked at a fixed address: ctest starts each program once per test, and a position-independent
    # program's start relocates every pointer in its data first (hundreds of thousands of them in
    # the larger programs, a tenth of a short test's time).
    target_link_options(${name} PRIVATE -no-pie)
    gumo_test_options(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # The discovery script writes a PROPERTIES value out as separate words, so a list value (the
    # environment) would reach ctest with its first entry only: a file that ctest reads after the
    # discovered tests' own sets the whole list on every test of the program.
    set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${env_file}
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${GUMO_TEST_ENVIRONMENT}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
    set_directory_properties(PROPERTIES GUMO_TEST_HOST ${name})
  else()
    if(NOT sources)
      # Every source is in the folder's program already; an object library needs one.
      set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
      file(WRITE ${stub} "")
      set(sources ${stub})
    endif()
    add_library(${name} OBJECT ${sources})
    gumo_unity_skip(${sources})
    target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${A_DEPS} GTest::gtest GTest::gmock)
    gumo_test_options(${name})
    target_link_libraries(${host} PRIVATE ${name})
    file(WRITE ${CMAKE_BINARY_DIR}/tests/${name}
      "#!/bin/sh\n# The tests of ${name} are linked into ${host}, with the rest of its folder's.\n"
      "exec \"$(dirname \"$0\")/${host}\" \"$@\"\n")
    file(CHMOD ${CMAKE_BINARY_DIR}/tests/${name}
      PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endfunction()

# gumo_test_processors(NAME COUNT SUITE ...): each test of the GoogleTest suites SUITE of NAME (a
# gumo_test of this folder) holds COUNT of ctest's parallel slots (-j) while it runs. For tests that
# run several programs of their own (game instances and a hub): started together on a small
# machine, they starve each other past their waits. Where the test command runs ctest with fewer
# than four slots (GUMO_CTEST_JOBS), such tests instead take one slot and a lock they share, so
# they run one at a time beside the other tests rather than alone (most of their time is spent
# waiting on the clock). The tests are known only once the folder's program has been listed, so a
# file that ctest reads after the discovered tests sets it.
function(gumo_test_processors name count)
  get_directory_property(host GUMO_TEST_HOST)
  if(NOT host)
    set(host ${name})
  endif()
  list(JOIN ARGN "|" suites)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_processors.cmake)
  file(WRITE ${file}
    "foreach(t IN LISTS ${host}_TESTS)\n"
    "  if(t MATCHES \"^(${suites})\\\\.\")\n"
    "    if(DEFINED ENV{GUMO_CTEST_JOBS} AND \"\$ENV{GUMO_CTEST_JOBS}\" LESS 4)\n"
    "      set_tests_properties(\${t} PROPERTIES RESOURCE_LOCK gumo_instances)\n"
    "    else()\n"
    "      set_tests_properties(\${t} PROPERTIES PROCESSORS ${count})\n"
    "    endif()\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# The test programs' own sources are compiled without optimisation in every build (the sanitizer
# build's -O1 included): the code they test (the libraries) keeps its build's options, as shipped;
# optimising the test bodies took most of the release build's time and tests nothing of the game.
function(gumo_test_options target)
  target_compile_options(${target} PRIVATE -O0)
  gumo_test_pch(${target})
endfunction()

# GoogleTest, GoogleMock and the standard headers the tests use most, precompiled once and used
# by every test program's sources.
set(GUMO_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <cstdint> <cstdio>
    <cstdlib> <cstring> <filesystem> <functional> <map> <memory> <string> <vector>)
function(gumo_test_pch target)
  if(NOT GUMO_PCH)
    return()
  endif()
  if(NOT TARGET gumo_test_pch)
    set(stub ${CMAKE_BINARY_DIR}/gumo_test_pch.cpp)
    file(WRITE ${stub} "")
    add_library(gumo_test_pch OBJECT ${stub})
    target_include_directories(gumo_test_pch PRIVATE ${GUMO_INCLUDE_ROOT})
    target_link_libraries(gumo_test_pch PRIVATE GTest::gtest GTest::gmock)
    if(GUMO_SYSTEM_ALLOCATOR)
      target_compile_definitions(gumo_test_pch PRIVATE GUMO_SYSTEM_ALLOCATOR=1)
    endif()
    target_compile_options(gumo_test_pch PRIVATE -O0)
    target_precompile_headers(gumo_test_pch PRIVATE ${GUMO_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM gumo_test_pch)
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
  gumo_unity_skip(${A_SOURCES})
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
        # Each of these files is compiled on its own, so that only it gets the instrumentation.
        foreach(f ${files})
          set_source_files_properties(${dir}/${f} TARGET_DIRECTORY ${lib}
            PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link SKIP_UNITY_BUILD_INCLUSION ON)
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
  # Longer than most tests: started early, so that a run does not end waiting on one.
  set_tests_properties(fuzz.${name} PROPERTIES COST 100)
  file(MAKE_DIRECTORY ${scratch})
  if(A_SEEDS)
    file(MAKE_DIRECTORY ${A_SEEDS})
  endif()
endfunction()

function(gumo_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  gumo_unity_skip(${A_SOURCES})
  target_include_directories(${name} PRIVATE ${GUMO_INCLUDE_ROOT})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
