# Checks the include graph of a source tree against the layers of the program:
#   cmake -DSOURCE_ROOT=<tree> -P CheckLayers.cmake
# Each folder may include itself and the folders below it; a core/ folder (the Qt-free
# part of a folder) may include no window code and no Qt at all, and neither may the
# command-line program. A lower folder including a higher one fails the check with the
# offending lines.
cmake_policy(VERSION 3.25)
if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "SOURCE_ROOT is not set")
endif()

# Folder, then the folders its files may include besides itself. The command-line
# program stands on the cores, the link and the platform only.
set(layers
  "platform:"
  "link:platform"
  "controls:link,platform"
  "imaging:controls,link,platform"
  "config:imaging,controls,link,platform"
  "net:controls,link,platform"
  "app:config,imaging,net,controls,link,platform"
  "cli:app/core,config/core,config/qr/core,imaging/core,net/core,link,platform"
  "tools/virtual-printer:platform")
# A core/ folder may include only cores, the link and the platform.
set(core_may_include "link;platform")
# Folders that are Qt-free as a whole, like the cores.
set(qt_free_folders "cli")

set(violations "")
foreach(layer ${layers})
  string(REGEX MATCH "^[^:]+" folder "${layer}")
  string(REGEX REPLACE "^[^:]+:" "" below "${layer}")
  string(REPLACE "," ";" below "${below}")
  set(allowed ${folder} ${below})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_ROOT}
    ${SOURCE_ROOT}/${folder}/*.cpp ${SOURCE_ROOT}/${folder}/*.h)
  foreach(source ${sources})
    set(in_core FALSE)
    if(source MATCHES "/core/")
      set(in_core TRUE)
    endif()
    set(qt_free ${in_core})
    if(folder IN_LIST qt_free_folders)
      set(qt_free TRUE)
    endif()
    file(STRINGS ${SOURCE_ROOT}/${source} includes REGEX "^#include [\"<]")
    foreach(line ${includes})
      if(line MATCHES "^#include <Q" AND qt_free)
        list(APPEND violations "${source}: ${line} (this folder is Qt-free)")
        continue()
      endif()
      if(NOT line MATCHES "^#include \"([^\"]+)\"")
        continue()
      endif()
      set(included "${CMAKE_MATCH_1}")
      if(NOT included MATCHES "/")
        continue()
      endif()
      set(permitted FALSE)
      foreach(target ${allowed})
        if(included MATCHES "^${target}/")
          set(permitted TRUE)
        endif()
      endforeach()
      if(permitted AND in_core AND NOT included MATCHES "/core/")
        # Within a core, only other cores and the Qt-free lower layers.
        set(permitted FALSE)
        foreach(target ${core_may_include})
          if(included MATCHES "^${target}/")
            set(permitted TRUE)
          endif()
        endforeach()
      endif()
      if(NOT permitted)
        list(APPEND violations "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " report)
  message(FATAL_ERROR "includes that cross the layers upwards:\n  ${report}")
endif()
message(STATUS "the include graph follows the layers")
