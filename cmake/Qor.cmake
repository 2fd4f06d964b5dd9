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

# qor_tests(NAME <program> DIR <folder under tests/> LIBS <libs...>)
# One GoogleTest program per library, from every .cpp in tests/<DIR>
# (recursively), registered with ctest.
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
  target_link_libraries(${Q_NAME} PRIVATE ${Q_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # GoogleTest's and GoogleMock's headers, with the standard library they
  # pull in, are most of what every test file compiles: they are parsed once
  # per program.
  target_precompile_headers(${Q_NAME} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  include(GoogleTest)
  gtest_discover_tests(${Q_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${Q_PROPERTIES})
endfunction()
