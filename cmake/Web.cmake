# The browser build's libraries (the `web` preset, Emscripten's toolchain). scripts/web builds
# SDL2 from Debian's source package and unpacks Bullet's and SQLite's; the header-only libraries
# are Debian's own headers. Each gets the target name the desktop build finds, so that the
# modules' CMakeLists.txt stay the same.
set(SANDART_WEB_SDL2_DIR "" CACHE PATH "SDL2's CMake package folder, built for the browser")
set(SANDART_WEB_BULLET_SRC "" CACHE PATH "Bullet's src/ folder (Debian's source package)")
set(SANDART_WEB_SQLITE_DIR "" CACHE PATH "Folder of sqlite3.c and sqlite3.h")
foreach(var SANDART_WEB_SDL2_DIR SANDART_WEB_BULLET_SRC SANDART_WEB_SQLITE_DIR)
    if(NOT EXISTS "${${var}}")
        message(FATAL_ERROR "${var} is not set or missing (\"${${var}}\"): build through scripts/web")
    endif()
endforeach()

# Debian's header-only libraries, without the rest of /usr/include, whose C library is the
# desktop's and not Emscripten's.
set(web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_include})
foreach(dir nlohmann glm CLI stb)
    if(NOT EXISTS ${web_include}/${dir})
        file(CREATE_LINK /usr/include/${dir} ${web_include}/${dir} SYMBOLIC)
    endif()
endforeach()
foreach(lib nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
    add_library(${lib} INTERFACE IMPORTED)
    set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_include})
endforeach()
set(STB_INCLUDE_DIR ${web_include}/stb)

set(SDL2_DIR ${SANDART_WEB_SDL2_DIR})
find_package(SDL2 CONFIG REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# Bullet's own unity sources, one per library, compiled with the game's flags.
add_library(bullet_web STATIC
    ${SANDART_WEB_BULLET_SRC}/btLinearMathAll.cpp
    ${SANDART_WEB_BULLET_SRC}/btBulletCollisionAll.cpp
    ${SANDART_WEB_BULLET_SRC}/btBulletDynamicsAll.cpp)
target_include_directories(bullet_web SYSTEM PUBLIC ${SANDART_WEB_BULLET_SRC})
target_compile_options(bullet_web PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS bullet_web)

# One thread, and no extensions loaded from files: neither exists in a page.
add_library(sqlite3_web STATIC ${SANDART_WEB_SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3_web SYSTEM PUBLIC ${SANDART_WEB_SQLITE_DIR})
target_compile_definitions(sqlite3_web PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite3_web PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS sqlite3_web)

# Emscripten brings OpenAL (on Web Audio) and OpenGL ES 3.0 (on WebGL 2) itself.
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES
    INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")

if(SANDART_TESTS)
    # GoogleTest from Debian's googletest sources, built for the browser like the game.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    include(GoogleTest)
endif()
