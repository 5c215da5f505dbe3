# tools/build-viewer.sh end to end: a good source gives CUSTOM.EXE, custom
# and HELP.DAT in BUILD-DIR/app and names all three; a rebuild of a faulty
# source into the same folder fails with volc's file:line message and
# leaves no viewer of the earlier source behind.
#   cmake -DSCRIPT=<build-viewer.sh> -DDIR=<scratch directory> -P build_viewer_test.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(build ${DIR}/build)
file(WRITE ${DIR}/story.txt "@title A Story\n@section One\nOnce upon a time.\n")

execute_process(COMMAND sh ${SCRIPT} ${DIR}/story.txt ${build}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a good source did not build (exit ${rc}):\n${out}\n${err}")
endif()
foreach(f CUSTOM.EXE custom HELP.DAT)
  if(NOT EXISTS ${build}/app/${f})
    message(FATAL_ERROR "a good source gave no ${build}/app/${f}:\n${out}")
  endif()
  if(NOT out MATCHES "${build}/app/${f}")
    message(FATAL_ERROR "the script does not say where ${f} is:\n${out}")
  endif()
endforeach()
file(READ ${build}/app/HELP.DAT help HEX LIMIT 200)
if(NOT help MATCHES "0d0a")
  message(FATAL_ERROR "HELP.DAT beside the viewer has no CR LF line ends")
endif()

file(WRITE ${DIR}/story.txt "@title A Story\n@section One\nOnce upon a {q}time.\n")
execute_process(COMMAND sh ${SCRIPT} ${DIR}/story.txt ${build}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a faulty source gave exit code 0:\n${out}")
endif()
if(NOT "${out}${err}" MATCHES "story.txt:3: ")
  message(FATAL_ERROR "the fault is not reported as file:line: message:\n${out}\n${err}")
endif()
foreach(f CUSTOM.EXE custom)
  if(EXISTS ${build}/app/${f})
    message(FATAL_ERROR "a failed rebuild left the earlier ${f} in place")
  endif()
endforeach()
if(NOT err MATCHES "no viewer was built")
  message(FATAL_ERROR "a failed rebuild does not say that no viewer was built:\n${err}")
endif()
file(REMOVE_RECURSE ${DIR})
