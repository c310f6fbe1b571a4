# One object library per source folder, named after it (battle/scene is battle_scene), less its rules. Linking qv_game
# brings in all of them, so that a component which only a scene file names is still registered.

add_library(qv_game INTERFACE)

function(qv_add_folder folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" LIBRARIES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    # The rules among them are the library of their own below.
    get_property(rule_sources GLOBAL PROPERTY QV_RULE_SOURCES)
    if(rule_sources)
        list(REMOVE_ITEM sources ${rule_sources})
    endif()
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" name ${folder})
    # The files that loop over pixels are a library of their own, with flags of their own.
    set(pixel_sources "")
    foreach(file IN LISTS QV_PIXEL_FILES)
        if(${PROJECT_SOURCE_DIR}/src/${file} IN_LIST sources)
            list(APPEND pixel_sources ${PROJECT_SOURCE_DIR}/src/${file})
        endif()
    endforeach()
    if(pixel_sources)
        list(REMOVE_ITEM sources ${pixel_sources})
        qv_add_folder_objects(${name}_pixels qv_pixel_flags "${pixel_sources}" "${arg_LIBRARIES}")
    endif()
    qv_add_folder_objects(${name} qv_flags "${sources}" "${arg_LIBRARIES}")
endfunction()

function(qv_add_folder_objects name flags sources libraries)
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PRIVATE ${flags} ${libraries})
    target_link_libraries(qv_game INTERFACE $<TARGET_OBJECTS:${name}> ${libraries})
    add_dependencies(qv_game ${name})
endfunction()

# The rules: core, every rules/ folder, and the few files beside them that those need, listed here. With base they
# are qv_rules, which the service links instead of the game. check_rules.cmake refuses a rules file that includes
# anything of ours but base and other rules files (so no engine, widget or screen header) or SDL, so that a price, a
# reward or a fight's settlement runs with no window.
set(QV_RULE_FILES
    battle/scene/battle_approval_gate
    campaign/campaign_boss_abilities
    campaign/campaign_context
    campaign/campaign_difficulty_progression
    campaign/dungeon_weekly_rotation
    campaign/dungeon_weekly_rotation_weeks
    campaign/factions/faction_spec
    campaign/factions/faction_status
    events/boss/boss_context
    events/boss/boss_database
    events/limited_progress_event_catalog
    events/limited_progress_event_schedule
    events/weekly_arena_event_schedule
    events/weekly_boss_event_schedule
    events/weekly_event_calendar
    events/weekly_event_reward_tiers
    events/weekly_relic_event_schedule
    offers/shop_item_data
    raid/raid_boss_database
    raid/raid_boss_definition
    raid/raid_difficulty
    summon/roulette_essence
    summon/roulette_manager
    summon/roulette_odds
    summon/roulette_rotation)

function(qv_add_rules)
    set(src ${PROJECT_SOURCE_DIR}/src)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${src}/*.h ${src}/*.cpp)
    list(FILTER files INCLUDE REGEX "^${src}/(core/|([^/]+/)+rules/)")
    foreach(stem IN LISTS QV_RULE_FILES)
        foreach(extension IN ITEMS h cpp)
            if(EXISTS ${src}/${stem}.${extension})
                list(APPEND files ${src}/${stem}.${extension})
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY QV_RULE_SOURCES ${files})

    set(list_file ${CMAKE_BINARY_DIR}/rule_files.txt)
    file(WRITE ${list_file} "${files}")
    set(stamp ${CMAKE_BINARY_DIR}/rule_files.checked)
    add_custom_command(OUTPUT ${stamp}
                       COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DLIST=${list_file} -DSTAMP=${stamp}
                               -P ${PROJECT_SOURCE_DIR}/cmake/check_rules.cmake
                       DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/check_rules.cmake
                       COMMENT "Checking that the rules include no engine, widget or screen header")
    add_custom_target(rules_check DEPENDS ${stamp})

    set(sources ${files})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    add_library(rules OBJECT ${sources})
    add_dependencies(rules rules_check)
    target_link_libraries(rules PRIVATE qv_flags PkgConfig::BASE_LIBS)
    target_link_libraries(qv_game INTERFACE $<TARGET_OBJECTS:rules>)
    add_dependencies(qv_game rules)

    add_library(qv_rules INTERFACE)
    target_link_libraries(qv_rules INTERFACE $<TARGET_OBJECTS:base> $<TARGET_OBJECTS:rules> PkgConfig::BASE_LIBS fmt)
    add_dependencies(qv_rules base rules)
endfunction()
