# Runs `quobble-sim MODE [ARGUMENT]` (decide unless given) on INPUT and compares what it
# prints with the expected files: the answers on standard output, the malformed lines on standard error.
if(NOT MODE)
    set(MODE decide)
endif()
execute_process(COMMAND ${SIM} ${MODE} ${ARGUMENT}
    INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
file(READ ${EXPECTED_OUTPUT} expectedOutput)
file(READ ${EXPECTED_ERRORS} expectedErrors)
if(NOT output STREQUAL expectedOutput)
    message(FATAL_ERROR "decisions differ.\nPrinted:\n${output}\nExpected:\n${expectedOutput}")
endif()
if(NOT errors STREQUAL expectedErrors)
    message(FATAL_ERROR "errors differ.\nPrinted:\n${errors}\nExpected:\n${expectedErrors}")
endif()
if(NOT result EQUAL 1)
    message(FATAL_ERROR "exit code ${result}, expected 1 after malformed lines")
endif()
