# Compiler flags, the compiler cache and the precompiled header.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    message(FATAL_ERROR "g++ 12 frees an aggregate temporary twice in `co_await Call(Request{...})`, "
                        "which the game writes everywhere. Use clang 19.")
elseif(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "Quorvane is built with clang 19.")
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The game's single-precision formulas are exact, so the compiler may not fuse or reorder them.
set(QV_COMMON_FLAGS -std=c++20 -ffp-contract=off -DFMT_SHARED -Wall -Wextra -Wno-unused-parameter
    -Wno-missing-field-initializers)
if(QV_DEV AND QV_TSAN)
    # The thread sanitizer, for the threads that work beside the game's: it cannot be built with the others.
    set(QV_SANITIZERS -fsanitize=thread)
    set(QV_FLAGS ${QV_COMMON_FLAGS} -O1 -gline-tables-only -Werror -D_GLIBCXX_ASSERTIONS -DQV_DEV=1 ${QV_SANITIZERS})
elseif(QV_DEV)
    set(QV_SANITIZERS -fsanitize=address,undefined -fno-sanitize=vptr,function,alignment,null,pointer-overflow
        -fno-sanitize-recover=undefined)
    # Outlined checks make an unoptimised file much smaller and quicker to compile.
    set(QV_FLAGS ${QV_COMMON_FLAGS} -O0 -gline-tables-only -Werror -D_GLIBCXX_ASSERTIONS -DQV_DEV=1 ${QV_SANITIZERS}
        -fsanitize-address-outline-instrumentation -fsanitize-address-use-after-return=never)
else()
    set(QV_SANITIZERS "")
    # Each function and each datum in a section of its own, which the link below may leave out, fold or move.
    set(QV_FLAGS ${QV_COMMON_FLAGS} -O2 -DNDEBUG -DQV_DEV=0 -ffunction-sections -fdata-sections)
    if(QV_RECORD_HOT_CODE)
        list(APPEND QV_FLAGS -fsanitize-coverage=func,trace-pc-guard)
    endif()
endif()

# The kernel maps a program's code from its file as it runs, 64 KiB round each page first run, so that what a process
# holds of it is every such stretch where anything ran. A release build leaves out what nothing calls, folds identical
# functions, and lays out first, side by side, the functions that a play of the benchmark runs (cmake/hot_code.txt,
# written by scripts/hot-code), so that the game holds 3 MiB of its code instead of 10. Functions that the list does
# not know go after it: the list only needs writing again once much of the hot code has changed.
find_program(QV_LLD ld.lld-19)
find_program(QV_MOLD mold)
set(QV_HOT_CODE ${PROJECT_SOURCE_DIR}/cmake/hot_code.txt)
if(NOT QV_DEV AND QV_LLD)
    add_link_options(--ld-path=${QV_LLD} -Wl,--gc-sections -Wl,--icf=safe -Wl,--symbol-ordering-file=${QV_HOT_CODE}
                     -Wl,--no-warn-symbol-ordering)
elseif(QV_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Paths relative to the checkout let every work tree share one cache.
find_program(QV_CCACHE ccache)
if(QV_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${QV_CCACHE})
endif()

if(DEFINED ENV{XDG_CACHE_HOME})
    set(QV_CACHE_DIR $ENV{XDG_CACHE_HOME}/quorvane)
elseif(DEFINED ENV{HOME})
    set(QV_CACHE_DIR $ENV{HOME}/.cache/quorvane)
else()
    set(QV_CACHE_DIR ${PROJECT_BINARY_DIR}/cache)
endif()

# target_precompile_headers writes the build folder's path into the header, which defeats the compiler cache in a
# second work tree. So it is built once per compiler, flags and preprocessed content, in the user's cache folder.
# Flags after the header are added to the game's.
function(qv_precompile_header header result)
    set(flags ${QV_FLAGS} ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -E -P -x c++-header ${header}
                    OUTPUT_VARIABLE content COMMAND_ERROR_IS_FATAL ANY)
    string(SHA1 key "${CMAKE_CXX_COMPILER_VERSION};${flags};${content}")
    set(folder ${QV_CACHE_DIR}/pch/${key})
    file(MAKE_DIRECTORY ${folder})
    file(LOCK ${folder} DIRECTORY GUARD FUNCTION)
    if(NOT EXISTS ${folder}/pch.h.pch)
        file(COPY_FILE ${header} ${folder}/pch.h)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -Xclang -fno-pch-timestamp
                                -fpch-instantiate-templates -x c++-header ${folder}/pch.h -o ${folder}/partial
                        COMMAND_ERROR_IS_FATAL ANY)
        file(RENAME ${folder}/partial ${folder}/pch.h.pch)
    endif()
    set(${result} ${folder}/pch.h.pch PARENT_SCOPE)
endfunction()

# An interface target with the game's flags, any flags given after the header, and the header precompiled.
function(qv_add_flags name header)
    qv_precompile_header(${header} pch ${ARGN})
    add_library(${name} INTERFACE)
    target_compile_options(${name} INTERFACE ${QV_FLAGS} ${ARGN} "SHELL:-include-pch ${pch}")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_options(${name} INTERFACE ${QV_SANITIZERS})
    set_property(TARGET ${name} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${QV_HOT_CODE})
    target_link_libraries(${name} INTERFACE fmt)
endfunction()

qv_add_flags(qv_flags ${PROJECT_SOURCE_DIR}/cmake/pch.h)
# The sanitizers' build optimises a few files whose loops run over every byte of a picture, still sanitized: the
# pictures' bytes, and the layers and plain triangles that the processor composes.
if(QV_DEV)
    qv_add_flags(qv_pixel_flags ${PROJECT_SOURCE_DIR}/cmake/pch.h -O2)
    set(QV_PIXEL_FILES engine/render/pixel_bytes.cpp engine/render/composed_layers.cpp engine/render/plain_triangles.cpp
        engine/render/picture_triangles.cpp)
endif()
