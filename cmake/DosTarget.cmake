# The DOS build: object libraries compiled with g++ -m16 and executables
# linked by ld with runtime/dos/dos.ld into an ELF image, from which objcopy
# writes the MZ file (the linker script lays out header, code segment, far
# data and data segment). The flags:
#   -m16 -march=i386     32-bit code with size prefixes for a 386 in real mode
#   -Os -mregparm=3      small code: arguments in EAX, EDX, ECX
#   -mpreferred-stack-boundary=2   no stack realignment
#   -ffreestanding -nostdlib -fno-exceptions -fno-rtti   no C or C++ run time
#   -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables   no extras
#   -ffunction-sections -fdata-sections with --gc-sections   drop the unused
#   -fno-threadsafe-statics -fno-use-cxa-atexit   no guards, no atexit
#   -fno-strict-aliasing -fomit-frame-pointer
find_program(VEXLO_LD ld REQUIRED)
find_program(VEXLO_OBJCOPY objcopy REQUIRED)
find_program(VEXLO_NM nm REQUIRED)

set(VEXLO_DOS_FLAGS
  -m16 -march=i386 -Os -mregparm=3 -mpreferred-stack-boundary=2
  -ffreestanding -nostdlib -fno-exceptions -fno-rtti -fno-pic
  -fno-stack-protector -fno-asynchronous-unwind-tables
  -ffunction-sections -fdata-sections -fno-threadsafe-statics
  -fno-use-cxa-atexit -fno-strict-aliasing -fomit-frame-pointer
  -fno-ident -Wall -Wextra -Wno-missing-field-initializers)

# vexlo_dos_library(<name> <sources...>): an object library for DOS.
function(vexlo_dos_library name)
  add_library(${name} OBJECT ${ARGN})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VEXLO_DOS_FLAGS}>
                                         $<$<COMPILE_LANGUAGE:ASM>:-m16>)
  target_compile_definitions(${name} PRIVATE VEXLO_DOS=1)
endfunction()

# vexlo_dos_executable(<target> OUTPUT <NAME.EXE> OBJECTS <object libs...>
#                      [FARDATA <file>] [DEPENDS <targets...>])
# Links the objects into <build dir of the caller>/<NAME.EXE>, reports the
# code and data segment sizes, and fails when a segment passes 64 KB (the
# linker script asserts it).
function(vexlo_dos_executable target)
  cmake_parse_arguments(X "" "OUTPUT;FARDATA" "OBJECTS;DEPENDS" ${ARGN})
  set(objs "")
  foreach(lib ${X_OBJECTS})
    list(APPEND objs $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(farsrc ${CMAKE_CURRENT_BINARY_DIR}/${target}_fardata.S)
  set(farobj ${CMAKE_CURRENT_BINARY_DIR}/${target}_fardata.o)
  set(fardeps "")
  if(X_FARDATA)
    file(WRITE ${farsrc} "\t.section .fardata,\"aw\"\n\t.incbin \"${X_FARDATA}\"\n\t.section .note.GNU-stack,\"\",@progbits\n")
    set(fardeps ${X_FARDATA})
  else()
    file(WRITE ${farsrc} "\t.section .fardata,\"aw\"\n\t.section .note.GNU-stack,\"\",@progbits\n")
  endif()
  add_custom_command(OUTPUT ${farobj}
    COMMAND ${CMAKE_CXX_COMPILER} -m16 -c ${farsrc} -o ${farobj}
    DEPENDS ${farsrc} ${fardeps} VERBATIM)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${target}.elf)
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${X_OUTPUT})
  set(script ${CMAKE_SOURCE_DIR}/runtime/dos/dos.ld)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${VEXLO_LD} -m elf_i386 -T ${script} --gc-sections --no-check-sections -z noexecstack
            --defsym=HEAP_SIZE=${VEXLO_HEAP_SIZE}
            -Map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map -o ${elf} ${objs} ${farobj}
    COMMAND ${VEXLO_OBJCOPY} -O binary ${elf} ${exe}
    COMMAND ${CMAKE_COMMAND} -DELF=${elf} -DNM=${VEXLO_NM} -DNAME=${X_OUTPUT}
            -P ${CMAKE_SOURCE_DIR}/cmake/DosSizes.cmake
    DEPENDS ${objs} ${farobj} ${script} ${X_OBJECTS} ${X_DEPENDS}
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${exe})
endfunction()

# vexlo_host_fardata(<target> <file>): links <file> into a host program as
# its far data (the volume), in writable memory, at the symbol VexloFarData.
function(vexlo_host_fardata target file)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}_fardata_host.S)
  file(WRITE ${src} "\t.section .data\n\t.balign 16\n\t.globl VexloFarData\nVexloFarData:\n"
                    "\t.incbin \"${file}\"\n\t.section .note.GNU-stack,\"\",@progbits\n")
  set_source_files_properties(${src} PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE ${src})
endfunction()

# vexlo_com_programs(<list> <dir> <programs...>): assembles each
# dos/<program>.asm of the calling directory with NASM (VEXLO_NASM) into
# <dir>/<PROGRAM>.COM, and sets <list> to those files.
function(vexlo_com_programs list dir)
  set(coms "")
  foreach(prog ${ARGN})
    string(TOUPPER ${prog} name)
    add_custom_command(OUTPUT ${dir}/${name}.COM
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${VEXLO_NASM} -f bin -w+all -o ${dir}/${name}.COM ${CMAKE_CURRENT_SOURCE_DIR}/dos/${prog}.asm
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dos/${prog}.asm
      COMMENT "Assembling ${name}.COM" VERBATIM)
    list(APPEND coms ${dir}/${name}.COM)
  endforeach()
  set(${list} ${coms} PARENT_SCOPE)
endfunction()
