# "-12.345678" in millionths, as an integer the math of CMake can take (it reads leading
# zeros as decimal).
function(millionths text out)
    if(NOT text MATCHES "^(-?)([0-9]+)\\.([0-9][0-9][0-9][0-9][0-9][0-9])$")
        message(FATAL_ERROR "'${text}' is not a number with six decimals")
    endif()
    math(EXPR value "${CMAKE_MATCH_2} * 1000000 + ${CMAKE_MATCH_3}")
    if(CMAKE_MATCH_1)
        math(EXPR value "-${value}")
    endif()
    set(${out} ${value} PARENT_SCOPE)
endfunction()
