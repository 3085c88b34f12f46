# Plays a game with `games --review --record`, reviews its record with `review` and checks
# the level of each seat and the luck the review prints: every decision line ends in its luck, and every seat line
# tells the seat's points apart so that points = start + luck - loss within 0.001, its
# luck being the sum of its lines' luck. The game must reach the make-up round, so that
# a turn that closes nothing is among those told apart.
execute_process(COMMAND ${SIM} games 1 --review --seed ${SEED} --perfect ${PERFECT}
        --record ${RECORD}
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "games --review --record: exit code ${result}")
endif()
file(STRINGS ${RECORD} madeUp REGEX " 14 [HW] [-0-9,]+$")
if(NOT madeUp)
    message(FATAL_ERROR "the game of seed ${SEED} has no turn in the make-up round")
endif()
execute_process(COMMAND ${SIM} review ${RECORD}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "review: exit code ${result}\n${errors}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/millionths.cmake)

set(number "-?[0-9]+\\.[0-9][0-9][0-9][0-9][0-9][0-9]")
string(REPLACE "\n" ";" lines "${output}")
foreach(seat 1 2 3 4)
    set(lineLuck${seat} 0)
endforeach()
set(seatLines 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^([1-4]) [HW] .* \\| luck (${number})$")
        set(seat ${CMAKE_MATCH_1})
        millionths(${CMAKE_MATCH_2} luck)
        math(EXPR lineLuck${seat} "${lineLuck${seat}} + ${luck}")
    elseif(line MATCHES "^seat ([1-4]) decisions [0-9]+ loss (${number}) mean ${number} luck (${number}) start (${number}) points (-?[0-9]+) level ([a-z]+)$")
        set(seat ${CMAKE_MATCH_1})
        millionths(${CMAKE_MATCH_2} loss)
        millionths(${CMAKE_MATCH_3} luck)
        millionths(${CMAKE_MATCH_4} start)
        set(points ${CMAKE_MATCH_5})
        set(told ${CMAKE_MATCH_6})
        # The record names the level each seat played: perfect play is Meister.
        set(level normal)
        if(",${PERFECT}," MATCHES ",${seat},")
            set(level meister)
        endif()
        if(NOT told STREQUAL level)
            message(FATAL_ERROR "seat ${seat} played at ${level}, the review says ${told}:\n${line}")
        endif()
        math(EXPR apart "${start} + ${luck} - ${loss} - ${points} * 1000000")
        if(apart GREATER 1000 OR apart LESS -1000)
            message(FATAL_ERROR "seat ${seat}: start + luck - loss differs from the points by "
                "${apart} millionths:\n${line}")
        endif()
        # Each line's luck is rounded to a millionth: 50 lines differ by 25 at most.
        math(EXPR summed "${lineLuck${seat}} - ${luck}")
        if(summed GREATER 25 OR summed LESS -25)
            message(FATAL_ERROR "seat ${seat}: its lines' luck sums to ${lineLuck${seat}} "
                "millionths, its seat line says ${luck}")
        endif()
        math(EXPR seatLines "${seatLines} + 1")
    elseif(line MATCHES "^seat ")
        message(FATAL_ERROR "a seat of a finished game without its points told apart:\n${line}")
    elseif(NOT line STREQUAL "")
        message(FATAL_ERROR "a line without its luck:\n${line}")
    endif()
endforeach()
if(NOT seatLines EQUAL 4)
    message(FATAL_ERROR "${seatLines} seat lines, expected 4:\n${output}")
endif()
