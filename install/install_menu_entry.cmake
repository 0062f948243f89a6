# Runs while installing (cmake --install, CPack): writes the menu entry and its launcher for
# the prefix installed into, which is known only now, and installs them. Set by the caller:
# POTERIN_TEMPLATE_DIR, POTERIN_STAGING_DIR, POTERIN_PROGRAM_DIR (from program_dir.cmake),
# POTERIN_LIBEXECDIR, POTERIN_DATADIR.

# An install directory as the installed system will see it (DESTDIR is staging only).
function(poterin_full_dir dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${prefix}")
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    message(FATAL_ERROR "poterin: with DESTDIR the install prefix must be absolute, not '${prefix}'")
  endif()
  # Files go relative to where cmake --install runs; the menu needs the same place spelt out.
  get_filename_component(prefix "${prefix}" ABSOLUTE)
endif()
if(prefix MATCHES "[\n\r]")
  message(FATAL_ERROR "poterin: a menu entry cannot name a prefix with a line break in it")
endif()

poterin_full_dir("${POTERIN_PROGRAM_DIR}" bindir)
poterin_full_dir("${POTERIN_LIBEXECDIR}/poterin" launcher_dir)
poterin_full_dir("${POTERIN_DATADIR}/applications" applications_dir)

# The launcher holds the game's path in single quotes, where only a quote needs care.
string(REPLACE "'" "'\\''" quoted_game "${bindir}/poterin")
set(POTERIN_GAME "'${quoted_game}'")

# Exec= takes the launcher plain when it can, else in double quotes with \ " ` $ escaped,
# and that escaped once more as a desktop-file string; % is a field code unless doubled.
set(launcher "${launcher_dir}/poterin-menu")
if(launcher MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\\\\\" exec "${launcher}")
  string(REPLACE "\"" "\\\\\"" exec "${exec}")
  string(REPLACE "`" "\\\\`" exec "${exec}")
  string(REPLACE "$" "\\\\$" exec "${exec}")
  set(exec "\"${exec}\"")
else()
  set(exec "${launcher}")
endif()
string(REPLACE "%" "%%" POTERIN_MENU_EXEC "${exec}")

# Staged per destination, so installs to several prefixes at once do not share a file.
string(MD5 stage "$ENV{DESTDIR}|${prefix}")
set(stage "${POTERIN_STAGING_DIR}/${stage}")
configure_file("${POTERIN_TEMPLATE_DIR}/poterin-menu.in" "${stage}/poterin-menu" @ONLY)
configure_file("${POTERIN_TEMPLATE_DIR}/poterin.desktop.in" "${stage}/poterin.desktop" @ONLY)

file(INSTALL DESTINATION "${launcher_dir}" TYPE PROGRAM FILES "${stage}/poterin-menu")
file(INSTALL DESTINATION "${applications_dir}" TYPE FILE FILES "${stage}/poterin.desktop")
