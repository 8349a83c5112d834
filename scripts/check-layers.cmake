# Fails when a file of Classes/LAYER includes a header of a Classes/ folder that is neither LAYER
# nor one of BELOW (the folders under it), unless EXCEPTIONS lists that file and header. Writes
# STAMP when the folder is clean.
#   cmake -DLAYER=GameBM "-DBELOW=platform;data;DDSystem;Game" -DROOT=.../Classes
#         -DEXCEPTIONS=.../layer_exceptions.txt -DSTAMP=... -P check-layers.cmake
cmake_minimum_required(VERSION 3.20)
set(allowed ${LAYER} ${BELOW})
set(excepted)
if(EXISTS ${EXCEPTIONS})
  file(STRINGS ${EXCEPTIONS} lines)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      string(REGEX REPLACE "[ \t]+" " " line "${line}")
      list(APPEND excepted "${line}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${LAYER}/*.cpp ${ROOT}/${LAYER}/*.h)
set(problems)
foreach(file IN LISTS files)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"Classes/")
  foreach(inc IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"(Classes/[^\"]+)\".*" "\\1" header "${inc}")
    string(REGEX REPLACE "^Classes/([^/]+)/.*" "\\1" folder "${header}")
    if(NOT folder IN_LIST allowed AND NOT "${file} ${header}" IN_LIST excepted)
      list(APPEND problems "  Classes/${file} includes ${header}: Classes/${folder} is above Classes/${LAYER}")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "Upward includes (Classes/CMakeLists.txt gives the folder order; call the upper "
                      "folder through a link of the lower one instead):\n${text}")
endif()
file(WRITE ${STAMP} "${LAYER}\n")
