# The include direction of docs/layers.md, checked: cmake -DROOT=<source folder> -P tests/Layers.cmake
# A folder of platform/ includes its own headers and those of lower layers only; core, reflect and
# content are one layer and include one another. Scripts/ never includes a backend, and nothing
# outside platform/backends/ includes SDL or FFmpeg.
set(layers
    "math" 0 "runtime" 1 "core" 2 "reflect" 2 "content" 2
    "render" 3 "audio" 3 "tween" 3 "system" 3 "input" 4 "anim" 4 "video" 4 "ui" 5
    "backends" 6 "backends/null" 7 "backends/media" 7 "backends/sdl" 8 "backends/web" 9)
set(mutual core reflect content)

# The layer folder of a path under platform/: "core/Stage.h" -> core, "backends/sdl/X.h" -> backends/sdl,
# "backends/EngineServices.h" -> backends.
function(folder_of path out)
    if(path MATCHES "^backends/([a-z]+)/")
        set(${out} "backends/${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^([a-z]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

function(rank_of folder out)
    list(FIND layers "${folder}" i)
    if(i EQUAL -1)
        set(${out} "" PARENT_SCOPE)
    else()
        math(EXPR i "${i} + 1")
        list(GET layers ${i} r)
        set(${out} ${r} PARENT_SCOPE)
    endif()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}/platform ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
foreach(source ${sources})
    folder_of("${source}" from)
    rank_of("${from}" from_rank)
    if(from_rank STREQUAL "")
        list(APPEND faults "platform/${source}: its folder has no layer in docs/layers.md")
        continue()
    endif()
    file(STRINGS ${ROOT}/platform/${source} includes REGEX "^#include [\"<]")
    foreach(line ${includes})
        if(line MATCHES "^#include <(SDL|libav|libsw)" AND NOT from MATCHES "^backends/")
            list(APPEND faults "platform/${source}: ${line}: only a backend includes SDL or FFmpeg")
        endif()
        if(NOT line MATCHES "^#include \"([^\"]+)\"")
            continue()
        endif()
        set(target "${CMAKE_MATCH_1}")
        folder_of("${target}" to)
        rank_of("${to}" to_rank)
        if(to_rank STREQUAL "")
            if(NOT EXISTS ${ROOT}/platform/${from}/${target})  # a header beside it
                list(APPEND faults "platform/${source}: ${line}: not a header of the engine")
            endif()
            continue()
        endif()
        list(FIND mutual "${from}" from_mutual)
        list(FIND mutual "${to}" to_mutual)
        if(NOT to STREQUAL from AND NOT to_rank LESS from_rank AND (from_mutual EQUAL -1 OR to_mutual EQUAL -1))
            list(APPEND faults "platform/${source}: ${line}: ${from} is not above ${to}")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE scripts RELATIVE ${ROOT} ${ROOT}/Scripts/*.h ${ROOT}/Scripts/*.cpp)
foreach(source ${scripts})
    file(STRINGS ${ROOT}/${source} includes REGEX "^#include ([\"<](backends/|SDL|libav|libsw))")
    foreach(line ${includes})
        list(APPEND faults "${source}: ${line}: a component never includes a backend")
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "${text}")
endif()
