# The libraries of a Windows build, cross-built by build-windows.sh into
# POTERIN_WINDOWS_PREFIX, under the names the rest of the build links (PkgConfig::SDL2 ...).
# Everything is linked statically, the C++ runtime and winpthreads too: the zip holds no DLL.
find_package(SDL2 REQUIRED CONFIG)
find_package(freetype REQUIRED CONFIG)
find_package(PNG REQUIRED)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::FREETYPE INTERFACE freetype)
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PNG INTERFACE PNG::PNG)
add_link_options(-static)
