# qor_library(NAME <target> [DEPS <libs...>] [EXCLUDE <regex>])
# Builds one static library from every .cpp/.c under the calling folder
# (recursively). The folder itself is the include root of the library, so
# headers are included by path relative to the project root's library folder
# (e.g. "XString.h" inside base, or "base/XString.h" from outside).
function(qor_library)
  cmake_parse_arguments(Q "" "NAME;EXCLUDE" "DEPS;INCLUDES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(Q_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${Q_EXCLUDE}")
  endif()
  if(srcs)
    set(scope PUBLIC)
    add_library(${Q_NAME} STATIC ${srcs})
  else()
    # Headers only so far.
    set(scope INTERFACE)
    add_library(${Q_NAME} INTERFACE)
  endif()
  target_include_directories(${Q_NAME} ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${Q_INCLUDES})
  if(Q_DEPS)
    target_link_libraries(${Q_NAME} ${scope} ${Q_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QOR_LIBRARIES ${Q_NAME})
endfunction()

# qor_link_all(<target>): links every qor_* library built so far, as one
# group the linker rescans, so programs that reach across the subsystems
# (fuzz targets, benchmarks) need not list them in dependency order.
function(qor_link_all target)
  get_property(libs GLOBAL PROPERTY QOR_LIBRARIES)
  string(REPLACE ";" "," group "${libs}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# qor_suite_tests(<program> [<test property> <value>...])
# Registers one ctest test per GoogleTest suite of <program>, named after the
# suite and running it with --gtest_filter=<suite>.*. A suite's tests share
# one process: most of a drawing test's cost is the process itself (the
# sanitizer's start and leak scan over the GL driver's memory, the context),
# so one process per test multiplied the suite's time several times over.
# The suites are listed after each link (QorSuites.cmake); until the program
# is built, ctest shows one <program>_NOT_BUILT test.
function(qor_suite_tests program)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.txt)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${program}> -D OUTPUT=${list_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/QorSuites.cmake
    BYPRODUCTS ${list_file} VERBATIM)
  set(properties "")
  foreach(item IN LISTS ARGN)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[${list_file}]==])
  file(STRINGS [==[${list_file}]==] suites)
  foreach(suite IN LISTS suites)
    add_test(\"\${suite}\" [==[$<TARGET_FILE:${program}>]==] \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES WORKING_DIRECTORY [==[${CMAKE_BINARY_DIR}]==]
                         TIMEOUT 900${properties})
  endforeach()
else()
  add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# qor_tests(NAME <program> DIR <folder under tests/> LIBS <libs...>)
# One GoogleTest program per library, from every .cpp in tests/<DIR>
# (recursively), registered with ctest one suite at a time.
function(qor_tests)
  cmake_parse_arguments(Q "" "NAME;DIR" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${Q_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # TestProcess.cpp: the settings every test program runs with.
  add_executable(${Q_NAME} ${srcs} ${CMAKE_SOURCE_DIR}/tests/TestProcess.cpp)
  # Only TestProcess.cpp names the checkout's absolute path, so the other test
  # files compile alike in every checkout and the compiler cache shares them.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/TestProcess.cpp PROPERTIES
    COMPILE_DEFINITIONS VANTREL_TSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  target_include_directories(${Q_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The test files' own dynamic-type checks (every virtual call through
  # GoogleTest's fixtures) are over a third of each test file's compile
  # time; the libraries under test keep them, and the address checks hold
  # everywhere.
  if(VANTREL_SANITIZE)
    target_compile_options(${Q_NAME} PRIVATE -fno-sanitize=vptr)
  endif()
  target_link_libraries(${Q_NAME} PRIVATE ${Q_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # GoogleTest's and GoogleMock's headers, with the standard library they
  # pull in, are most of what every test file compiles: they are parsed once
  # per program.
  target_precompile_headers(${Q_NAME} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  qor_suite_tests(${Q_NAME} ${Q_PROPERTIES})
endfunction()
