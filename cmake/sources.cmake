# The source lists of the libraries, for the native build (CMakeLists.txt) and the browser's
# (web/CMakeLists.txt), which set POTERIN_ROOT and POTERIN_PLATFORM before they include this.
# A folder is a library; only the programs' entry points (main.cpp) stand outside one.

# framework/: at its top the headers the game is written against; under them base/ (types,
# strings, CP932, resources, files), draw/ (raster, GDI, fonts, the classic look), backend/
# (what every backend implements) and ui/ (windows, messages, controls, dialogs, time).
file(GLOB FRAMEWORK_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/framework/base/*.cpp
     ${POTERIN_ROOT}/framework/draw/*.cpp ${POTERIN_ROOT}/framework/backend/*.cpp
     ${POTERIN_ROOT}/framework/ui/*.cpp)
# framework/platform/: what differs between systems, one folder for each.
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/framework/platform/*.cpp
     ${POTERIN_ROOT}/framework/platform/${POTERIN_PLATFORM}/*.cpp)
file(GLOB HEADLESS_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/framework/headless/*.cpp)

# The game, less its application object: each program holds that (the lab makes its own).
file(GLOB GAME_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/res/*.cpp ${POTERIN_ROOT}/sim/*.cpp
     ${POTERIN_ROOT}/display/*.cpp ${POTERIN_ROOT}/scores/*.cpp ${POTERIN_ROOT}/app/*.cpp)
set(GAME_APP_SOURCES ${POTERIN_ROOT}/app/game_app.cpp)
list(REMOVE_ITEM GAME_SOURCES ${GAME_APP_SOURCES})

# script/: the script format that the lab runs, the recorder writes and the page plays.
file(GLOB SCRIPT_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/script/*.cpp)
# replay/: recording a game and keeping its replays (main.cpp: the game program's entry).
file(GLOB REPLAY_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/replay/*.cpp)
list(REMOVE_ITEM REPLAY_SOURCES ${POTERIN_ROOT}/replay/main.cpp)
# lab/: the headless runner, its commands, and watching a recording on screen.
file(GLOB LAB_SOURCES CONFIGURE_DEPENDS ${POTERIN_ROOT}/lab/*.cpp)
list(REMOVE_ITEM LAB_SOURCES ${POTERIN_ROOT}/lab/main.cpp)

# The texts whose characters the browser's glyph atlas holds, besides all of CP932.
file(GLOB GLYPH_ATLAS_TEXTS CONFIGURE_DEPENDS ${POTERIN_ROOT}/res/*.cpp ${POTERIN_ROOT}/framework/base/*.cpp
     ${POTERIN_ROOT}/framework/draw/*.cpp ${POTERIN_ROOT}/framework/backend/*.cpp
     ${POTERIN_ROOT}/framework/ui/*.cpp ${POTERIN_ROOT}/app/*.cpp ${POTERIN_ROOT}/scores/*.cpp)
