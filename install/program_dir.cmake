# Runs while installing, before the programs go in: POTERIN_PROGRAM_DIR is where they go,
# relative to the prefix. Debian keeps games in /usr/games, so the packaging prefix /usr
# takes games/; every other prefix (~/.local, /usr/local, /opt/...) keeps bin/ as users
# expect. Set by the caller: POTERIN_BINDIR.
string(REGEX REPLACE "(.)/+$" "\\1" poterin_prefix "${CMAKE_INSTALL_PREFIX}")
if(poterin_prefix STREQUAL "/usr")
  set(POTERIN_PROGRAM_DIR games)
else()
  set(POTERIN_PROGRAM_DIR "${POTERIN_BINDIR}")
endif()
