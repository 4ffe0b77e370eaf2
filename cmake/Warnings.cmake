# Our own code builds with warnings as errors; third-party headers are included as SYSTEM.
add_library(sandart_options INTERFACE)
target_compile_options(sandart_options INTERFACE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers
    # GCC 12 reports these falsely inside libstdc++'s own string code at -O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
target_include_directories(sandart_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(sandart_options INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)

# sandart_module(name SOURCES... DEPS...): a static library of one engine module.
function(sandart_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC sandart_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# sandart_test(name SOURCES... DEPS... [LABELS...]): one GoogleTest binary, its cases registered
# with CTest. The browser build runs them under Node (the web preset), with the real file
# system; its test preset leaves out the labels "forks" (starts processes) and "loopback-audio".
function(sandart_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE sandart_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        SANDART_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SANDART_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests) # support/
    if(EMSCRIPTEN)
        target_link_options(${name} PRIVATE -fexceptions -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
            -sEXIT_RUNTIME=1)
    endif()
    set(labels "")
    if(ARG_LABELS)
        set(labels LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "SANDART_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${labels})
endfunction()
