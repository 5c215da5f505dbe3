# Prints the segment sizes of a linked DOS executable from its ELF image.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE syms)
foreach(sym __code_size __fardata_size __data_size __dgroup_size)
  string(REGEX MATCH "([0-9a-f]+) [aA] ${sym}\n" m "${syms}")
  math(EXPR v "0x${CMAKE_MATCH_1}")
  set(${sym} ${v})
endforeach()
message(STATUS "${NAME}: code segment ${__code_size} bytes, far data ${__fardata_size} bytes, "
               "data segment ${__data_size} bytes initialised, ${__dgroup_size} bytes with bss, stack and heap")
