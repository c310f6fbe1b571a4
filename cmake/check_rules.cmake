# cmake -DSOURCE_DIR=src -DLIST=FILE -DSTAMP=FILE -P check_rules.cmake: fails, naming each file and line, when a rules
# file includes a header of ours that is neither of base nor another rules file, or one of SDL's. The rules are the
# files that LIST names; STAMP is touched when they pass.

file(READ ${LIST} files)
set(allowed "")
foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    list(APPEND allowed ${relative})
endforeach()

set(faults "")
foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
        if(header MATCHES "^SDL")
            list(APPEND faults "${relative} includes <${header}>")
        elseif(EXISTS ${SOURCE_DIR}/${header} AND NOT header MATCHES "^base/")
            list(FIND allowed ${header} found)
            if(found EQUAL -1)
                list(APPEND faults "${relative} includes \"${header}\", which is not a rule")
            endif()
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "The rules must run with no window, but\n  ${report}\n"
                        "Move the call behind an event, or the rule into a rules/ folder.")
endif()
file(TOUCH ${STAMP})
