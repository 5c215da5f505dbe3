# The volc tool's outputs: a good source writes the volume, its block-count
# source and the code table (binary and C++); a source with an error writes
# nothing and exits non-zero.
#   cmake -DVOLC=<volc> -DDIR=<scratch directory> -P volc_outputs_test.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(WRITE ${DIR}/good.txt "@section One\nHello\n")
file(WRITE ${DIR}/bad.txt "@section One\n{x1B}Hello\n")

execute_process(COMMAND ${VOLC} --out ${DIR}/out ${DIR}/good.txt RESULT_VARIABLE rc)
foreach(f good.vol good_volume.cpp codetable.bin codetable.cpp)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${DIR}/out/${f})
    message(FATAL_ERROR "a good source did not give ${f} (exit ${rc})")
  endif()
endforeach()
file(SIZE ${DIR}/out/good.vol size)
if(NOT size EQUAL 101472)
  message(FATAL_ERROR "good.vol has ${size} bytes, not a descriptor and one block")
endif()

file(REMOVE_RECURSE ${DIR}/out)
execute_process(COMMAND ${VOLC} --out ${DIR}/out ${DIR}/good.txt ${DIR}/bad.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a source with an error gave exit code 0")
endif()
if(NOT err MATCHES "bad.txt:2: a text line cannot begin with byte 1Bh")
  message(FATAL_ERROR "the error is not reported as file:line: message:\n${err}")
endif()
file(GLOB written ${DIR}/out/*)
if(written)
  message(FATAL_ERROR "a failed run wrote ${written}")
endif()
