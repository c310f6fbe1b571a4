# One object library per source folder, named after it (battle/rules is battle_rules). Linking qv_game brings in all
# of them, so that a component which only a scene file names is still registered.

add_library(qv_game INTERFACE)

function(qv_add_folder folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" LIBRARIES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" name ${folder})
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PRIVATE qv_flags ${arg_LIBRARIES})
    target_link_libraries(qv_game INTERFACE $<TARGET_OBJECTS:${name}> ${arg_LIBRARIES})
    add_dependencies(qv_game ${name})
endfunction()
