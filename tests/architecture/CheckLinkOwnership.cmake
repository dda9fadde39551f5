# Checks that the link owns its state: outside link/ no code takes the link's lock, touches
# the link record directly, reaches its internals, or calls the device functions of the
# platform that the link stands for (opening, closing, serial speed and flow, the USB
# watcher); the link's functions offer what the windows and the command-line program need.
#   cmake -DSOURCE_ROOT=<tree> -P CheckLinkOwnership.cmake
cmake_policy(VERSION 3.25)
if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "SOURCE_ROOT is not set")
endif()

set(folders app config controls imaging net cli)
# What may appear only inside link/ (and the platform itself).
set(forbidden
  "LinkMutex"
  "LinkSettingsMutex"
  "[^A-Za-z0-9_]Link\\(\\)"
  "#include \"link/LinkLocks.h\""
  "#include \"link/CurrentSend.h\""
  "#include \"platform/DeviceFiles.h\""
  "#include \"platform/SerialDevice.h\""
  "#include \"platform/UsbPrinters.h\""
  "UsbPrinterWatcher")

set(violations "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_ROOT}
    ${SOURCE_ROOT}/${folder}/*.cpp ${SOURCE_ROOT}/${folder}/*.h)
  foreach(source ${sources})
    # Lines as a list: semicolons would split them, so they go first.
    file(READ ${SOURCE_ROOT}/${source} content)
    string(REPLACE ";" "" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    foreach(line ${lines})
      foreach(pattern ${forbidden})
        if(line MATCHES "${pattern}")
          string(STRIP "${line}" shown)
          list(APPEND violations "${source}: ${shown}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " report)
  message(FATAL_ERROR "code outside the link reaches into it:\n  ${report}")
endif()
message(STATUS "only the link touches its state")
