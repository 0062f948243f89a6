# The libraries of the game and the lab, and the lab's program, as the native build
# (CMakeLists.txt) and the browser's (web/CMakeLists.txt) both declare them: each includes this
# once it has its framework target and the lists of sources.cmake, then adds what its system
# links them with (libpng, double-conversion, the version).

# The headless backend: the lab's, with its screenshots.
add_library(framework_headless STATIC ${HEADLESS_SOURCES})
target_link_libraries(framework_headless PUBLIC framework)

# The game: the framework's classes and nothing under them. A build's game_guard comes first,
# so that its stand-ins for the platform's headers are found before the real ones.
add_library(game STATIC ${GAME_SOURCES})
if(TARGET game_guard)
  target_link_libraries(game PRIVATE game_guard)
endif()
target_link_libraries(game PUBLIC framework)

# The script format: run by the lab, written by the game's recorder.
add_library(script STATIC ${SCRIPT_SOURCES})
target_link_libraries(script PUBLIC framework)

# Recording a game and keeping its replays: watches the game through the framework's messages
# and knows the game's controls; the game target knows nothing of it. verify reads the notes
# of recordings and replays on a board of its own.
add_library(replay STATIC ${REPLAY_SOURCES})
target_link_libraries(replay PUBLIC game script)

# The lab: the same game on the headless backend.
add_library(lab STATIC ${LAB_SOURCES})
target_link_libraries(lab PUBLIC game framework_headless replay script)
add_executable(poterin-lab ${POTERIN_ROOT}/lab/main.cpp)
target_link_libraries(poterin-lab PRIVATE lab)
