# cmake -DEND=<regex> -P RunToEnd.cmake <command> [args...]
# Runs the command and passes only when it exits with status 0 AND its output
# (standard output and error together) matches END, the line its harness
# prints when it has reached its end: a script that stops early fails.
# Exit status 77 fails with a line of its own, a skip for the tests that
# may be skipped.
set(command "")
set(take FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(take)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR script "${i} + 1")
        set(skip ${script})
    endif()
    if(DEFINED skip AND i EQUAL skip)
        set(take TRUE)
    endif()
endforeach()
if(NOT command OR NOT DEFINED END)
    message(FATAL_ERROR "usage: cmake -DEND=<regex> -P RunToEnd.cmake <command> [args...]")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
# A test that cannot run here ends with 77 (tests/support/skip.sh); this line
# is what the SKIP_REGULAR_EXPRESSION of terrant_kernel_feature_tests finds.
if(status STREQUAL "77")
    message(FATAL_ERROR "RunToEnd: a skip (exit status 77)")
endif()
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "exit status ${status}")
endif()
# A leading ^ in END stands for the start of any line, not of the output
# alone: a stray line before the end report must not fail the test.
string(REGEX REPLACE "^\\^" "(^|\n)" end "${END}")
if(NOT out MATCHES "${end}")
    message(FATAL_ERROR "the end line (${END}) was not printed: the test stopped before its end")
endif()
