# Compares the README's pictures as drawn from the current executables
# (DRAWN) with the committed ones (COMMITTED), byte for byte: every picture
# of either set must be in the other and equal to it.
#   cmake -DDRAWN=<dir> -DCOMMITTED=<docs/pictures> -P readme_pictures.cmake
file(GLOB drawn RELATIVE ${DRAWN} ${DRAWN}/vexlo1-*.png)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/vexlo1-*.png)
if(NOT drawn)
  message(FATAL_ERROR "no pictures were drawn into ${DRAWN} (see the test e2e.readme_pictures_draw)")
endif()
set(names ${drawn} ${committed})
list(REMOVE_DUPLICATES names)
set(stale "")
foreach(name ${names})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DRAWN}/${name} ${COMMITTED}/${name}
                  RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(differs)
    list(APPEND stale ${name})
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "docs/pictures/ ${stale}: not what the current VEXLO1.EXE shows (drawn: ${DRAWN}). "
                      "Draw them anew with: cmake --build build --target readme_pictures, and commit them.")
endif()
