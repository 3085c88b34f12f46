# Runs the perfect-play modes of quobble-sim that print a figure: `value`, whose two lines
# other tools read, and `games --perfect`, against a golden file but for its time line.
execute_process(COMMAND ${SIM} value OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "^E 255\\.673859\ntime [0-9]+\\.[0-9][0-9][0-9]\n$")
    message(FATAL_ERROR "value printed (exit code ${result}):\n${output}")
endif()

execute_process(COMMAND ${SIM} games 4 --perfect 1,3 --seed 3
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
string(REGEX REPLACE "time [^\n]*\n" "" output "${output}")
file(READ ${EXPECTED_GAMES} expected)
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "games --perfect printed (exit code ${result}):\n${output}\nExpected:\n${expected}")
endif()
