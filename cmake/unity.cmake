# Unity builds: a target's sources are compiled in batches of several files, one compiler
# run a batch, so that each header is read and each template instantiated once a batch
# instead of once a file. A whole build (CI's, a fresh checkout's) takes about half the CPU
# time; -DCMAKE_UNITY_BUILD=OFF compiles file by file, for quicker rebuilds after a small
# change. Names at namespace scope of a .cpp (anonymous namespaces included) must then
# differ between the files of one target.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()

# poterin_compile_alone_system_sources(): each source of this folder's targets that includes
# a system's own headers (Windows', X11's, SDL's, Emscripten's) is compiled on its own: their
# types and macros would meet the framework's Windows-like ones in a batch. Called at the
# end of a folder's CMakeLists.txt, once its targets are all there.
function(poterin_compile_alone_system_sources)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      if(NOT EXISTS ${source})
        continue()  # made by the build (the glyph atlas): no system header
      endif()
      file(STRINGS ${source} system_includes
           REGEX "^#[ \t]*include[ \t]*<(windows|shellapi|timeapi|X11/|SDL|emscripten)")
      if(system_includes)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
