# cmake -D PROGRAM=<GoogleTest program> -D OUTPUT=<file> -P QorSuites.cmake
# Writes the names of the program's test suites, one per line, from its
# --gtest_list_tests listing: suite lines start at the first column and end
# with a dot, before an optional "# TypeParam = ..." remark.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()
# Suite names hold no semicolons; remarks might, and would split the list.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    string(APPEND suites "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "${suites}")
# Unchanged lists leave the file's time alone.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
