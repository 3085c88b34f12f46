# Runs the level modes of quobble-sim: `value --level`, `games --levels` against a golden
# file but for its time lines, and a level that does not exist.
execute_process(COMMAND ${SIM} value --level normal --threads 2
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "^E 211\\.382450\ntime [0-9]+\\.[0-9][0-9][0-9]\n$")
    message(FATAL_ERROR "value --level normal printed (exit code ${result}):\n${output}")
endif()

execute_process(COMMAND ${SIM} games 4 --levels einsteiger,normal,koenner,meister --seed 3
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
string(REGEX REPLACE "time [^\n]*\n" "" output "${output}")
file(READ ${EXPECTED_GAMES} expected)
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "games --levels printed (exit code ${result}):\n${output}\nExpected:\n${expected}")
endif()

# A person's seat is not a level: the tool plays computer seats only.
foreach(levels "normal,mensch,normal,normal" "normal,normal,normal" "Normal,normal,normal,normal")
    execute_process(COMMAND ${SIM} games 4 --levels ${levels}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT errors MATCHES "^quobble-sim: .*\nusage: ")
        message(FATAL_ERROR "--levels ${levels} gave (exit code ${result}):\n${output}${errors}")
    endif()
endforeach()
