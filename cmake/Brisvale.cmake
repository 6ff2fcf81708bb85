# Shared build helpers: warnings, sanitizers, libraries, tests and benchmarks.

set(BV_SANITIZE "" CACHE STRING "Sanitizer to build with: address, thread, undefined or empty")
option(BV_BUILD_BENCHMARKS "Build the Google Benchmark programs" ON)
# The fuzz harnesses of tests/fuzz as libFuzzer programs: clang only, every
# library built with coverage, AddressSanitizer and UBSan (scripts/fuzz).
option(BV_FUZZ "Build the fuzz harnesses as libFuzzer programs (clang)" OFF)

if(BV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BV_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# scripts/test --sanitize builds with one of these; undefined behaviour stops
# the program, so a test that meets it fails. Their programs pack their
# relative relocations: unpacked they were near a third of each test program.
if(BV_SANITIZE)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()
if(BV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(BV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(BV_SANITIZE STREQUAL "undefined")
  add_compile_options(-fsanitize=undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

set(BV_WARNINGS -Wall -Wextra)

# Adds every immediate child folder of the current source folder that has a
# CMakeLists.txt, in name order.
function(bv_add_subdirectories)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The sanitizer builds link the project's libraries shared: copied into each
# of the test programs, their instrumented code made each program a few
# hundred megabytes and the suite's build more than the disk holds. The
# programs find them in the build's lib folder through their build-tree rpath.
if(BV_SANITIZE)
  set(BV_LIBRARY_TYPE SHARED)
else()
  set(BV_LIBRARY_TYPE STATIC)
endif()

# bv_library(name SOURCES ... [PUBLIC_INCLUDE dirs] [LINK libs] [PRIVATE_LINK libs])
function(bv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  add_library(${name} ${BV_LIBRARY_TYPE} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${BV_WARNINGS})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  if(A_LINK)
    target_link_libraries(${name} PUBLIC ${A_LINK})
  endif()
  if(A_PRIVATE_LINK)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LINK})
  endif()
endfunction()

# Environment every test runs in: headless SDL drivers, no X server needed.
set(BV_TEST_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LC_ALL=C.UTF-8")

# bv_test(name SOURCES ... LINK libs ... [WORKING_DIRECTORY dir])
# Builds a GoogleTest program and registers each of its tests with ctest. Its
# main (tests/kit/TestMain.cpp) keeps the program's own logs in a scratch folder.
function(bv_test name)
  cmake_parse_arguments(A "" "WORKING_DIRECTORY" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gmock test_main)
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${A_WORKING_DIRECTORY}
    PROPERTIES ENVIRONMENT "${BV_TEST_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# bv_benchmark(name SOURCES ... LINK libs ...): a Google Benchmark program,
# built with the tests. ctest runs each once, as briefly as it allows (label
# "benchmarks", in a scratch folder of its own), so a benchmark that breaks
# or reports an error fails; the figures come from running it by hand.
function(bv_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(NOT BV_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LINK} benchmark::benchmark bench_main)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}_runs)
  file(MAKE_DIRECTORY ${scratch})
  add_test(NAME benchmarks.${name} COMMAND ${name} --benchmark_min_time=0.001 --benchmark_repetitions=1
           WORKING_DIRECTORY ${scratch})
  set_tests_properties(benchmarks.${name} PROPERTIES LABELS benchmarks ENVIRONMENT "${BV_TEST_ENV}"
                       FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" TIMEOUT 300)
endfunction()

# bv_tests_in_folder(prefix LINK libs ...): every *Test.cpp of the current
# folder becomes its own test program <prefix>_<stem>, every *Bench.cpp a
# benchmark program, so a half-written file of one area never stops another.
function(bv_tests_in_folder prefix)
  cmake_parse_arguments(A "" "WORKING_DIRECTORY" "LINK" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "Test$" "" stem ${stem})
    if(A_WORKING_DIRECTORY)
      bv_test(${prefix}_${stem} SOURCES ${t} LINK ${A_LINK} WORKING_DIRECTORY ${A_WORKING_DIRECTORY})
    else()
      bv_test(${prefix}_${stem} SOURCES ${t} LINK ${A_LINK})
    endif()
  endforeach()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
  foreach(b ${benches})
    get_filename_component(stem ${b} NAME_WE)
    bv_benchmark(bench_${prefix}_${stem} SOURCES ${b} LINK ${A_LINK})
  endforeach()
endfunction()

# Test programs that play a copy of the demo: its source folder and the data
# the build makes of it (fonts, animations), built before them. Programs not
# made in this configuration are skipped.
function(bv_demo_tests)
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_compile_definitions(${target} PRIVATE BV_DEMO_DIR="${CMAKE_SOURCE_DIR}/data/demo"
                                                   BV_DEMO_MADE_DIR="${CMAKE_BINARY_DIR}/data/made/data")
      add_dependencies(${target} demo_data)
    endif()
  endforeach()
  bv_demo_sources(${ARGN})
endfunction()

# Where the build renders the demo's drawings (data/CMakeLists.txt), in the
# layout of data/demo.
set(BV_DEMO_PICTURES_DIR ${CMAKE_BINARY_DIR}/data/made/pictures)

# bv_demo_sources(targets...): test programs that copy the demo's source
# folder, which copy its rendered pictures over it (tests/kit/DemoCopy.h):
# they get BV_DEMO_PICTURES_DIR and are built after the pictures.
function(bv_demo_sources)
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_compile_definitions(${target} PRIVATE BV_DEMO_PICTURES_DIR="${BV_DEMO_PICTURES_DIR}")
      target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/kit)
      add_dependencies(${target} demo_pictures)
    endif()
  endforeach()
endfunction()

# bv_test_library(name SOURCE file INCLUDE dirs ... USERS tests ...): a stand-in
# developer library (lib<name>.so) beside the test programs that load it,
# target test_<name>, built before each of the users made here.
function(bv_test_library name)
  cmake_parse_arguments(A "" "SOURCE" "INCLUDE;USERS" ${ARGN})
  add_library(test_${name} MODULE ${A_SOURCE})
  target_include_directories(test_${name} PRIVATE ${A_INCLUDE})
  set_target_properties(test_${name} PROPERTIES OUTPUT_NAME ${name} PREFIX lib
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  foreach(user ${A_USERS})
    if(TARGET ${user})
      add_dependencies(${user} test_${name})
    endif()
  endforeach()
endfunction()

# bv_render_svgs(<target> FOLDER <dir> OUTPUT <dir>): every SVG below the
# folder, a picture a designer draws, is rendered at build time by librsvg's
# rsvg-convert into the PNG of the same name and place below OUTPUT, at the
# size its root element declares; only a changed drawing is rendered again.
# The target renders them all. A PNG kept beside its drawing would be packed
# twice: configuring stops on one. The pictures rendered below each top
# folder <top> are appended to the caller's variable BV_RENDERED_<top>.
function(bv_render_svgs target)
  cmake_parse_arguments(A "" "FOLDER;OUTPUT" "" ${ARGN})
  find_program(BV_RSVG_CONVERT rsvg-convert)
  if(NOT BV_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (Debian's librsvg2-bin) renders the demo's pictures: run scripts/setup")
  endif()
  file(GLOB_RECURSE drawings CONFIGURE_DEPENDS RELATIVE ${A_FOLDER} ${A_FOLDER}/*.svg)
  list(SORT drawings)
  set(outputs)
  set(tops)
  foreach(drawing ${drawings})
    string(REGEX REPLACE "\\.svg$" ".png" picture ${drawing})
    if(EXISTS ${A_FOLDER}/${picture})
      message(FATAL_ERROR "${A_FOLDER}/${picture} is rendered from ${drawing}: remove the PNG")
    endif()
    set(output ${A_OUTPUT}/${picture})
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${BV_RSVG_CONVERT} --format png --output ${output} ${A_FOLDER}/${drawing}
      DEPENDS ${A_FOLDER}/${drawing}
      COMMENT "Rendering ${drawing}"
      VERBATIM)
    list(APPEND outputs ${output})
    string(REGEX MATCH "^[^/]+" top ${drawing})
    list(APPEND tops ${top})
    list(APPEND rendered_${top} ${output})
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
  # A picture whose drawing is gone would still be packed.
  file(GLOB_RECURSE earlier ${A_OUTPUT}/*.png)
  foreach(picture ${earlier})
    if(NOT picture IN_LIST outputs)
      file(REMOVE ${picture})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES tops)
  foreach(top ${tops})
    set(BV_RENDERED_${top} ${BV_RENDERED_${top}} ${rendered_${top}} PARENT_SCOPE)
  endforeach()
endfunction()
