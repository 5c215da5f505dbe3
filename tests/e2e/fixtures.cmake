# The viewer over the suite's own test volumes (volumes/ of this folder),
# so that what the scenarios expect on the screen does not depend on the
# shipped manuscripts:
#   fixture/VEXLO1.EXE, fixture/VEXLO2.EXE  vexlo1.txt and vexlo2.txt with one
#                 code table; the scenarios run them as VEXLO1.EXE and
#                 VEXLO2.EXE (those named ship_* run the deliverables)
#   VIEWONE.EXE   viewone.txt: one section title, so the start on the page
#                 and the quit question; 120 numbered lines, uncompressed
#   VIEWMENU.EXE  viewmenu.txt: five titles and two header lines in a framed
#                 section menu
#   VIEWLINK.EXE  viewlink.txt: one page of links to another viewer, to the
#                 child program, to a text file and to a batch file
#   VIEWLONG.EXE  viewlong.txt: a 40-character section title over a
#                 30-character book title, and a line of 255 characters
set(fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixture)
file(MAKE_DIRECTORY ${fixture_dir})

# e2e_viewer(<name> <EXE> <volume> <generated sources...>): the DOS viewer
# <fixture_dir>/<EXE> over the compiled volume.
function(e2e_viewer name exe volume)
  vexlo_dos_library(fixture_${name}_objects ${CMAKE_SOURCE_DIR}/app/MainProgram.cpp ${ARGN})
  add_dependencies(fixture_${name}_objects fixture_volumes)
  vexlo_dos_executable(fixture_${name}_dos OUTPUT fixture/${exe}
    OBJECTS vexlo_runtime_dos vexlo_machine_dos vexlo_toolkit_dos vexlo_viewer_dos vexlo_launcher_dos
            fixture_${name}_objects
    FARDATA ${volume}
    DEPENDS fixture_volumes)
  add_dependencies(vexlo_e2e_rig fixture_${name}_dos)
endfunction()

# volc runs: vexlo1 and vexlo2 together, each of the others alone.
set(fixture_outputs "")
set(pair ${CMAKE_CURRENT_SOURCE_DIR}/volumes/vexlo1.txt ${CMAKE_CURRENT_SOURCE_DIR}/volumes/vexlo2.txt)
set(outs ${fixture_dir}/codetable.bin ${fixture_dir}/codetable.cpp)
foreach(name vexlo1 vexlo2)
  list(APPEND outs ${fixture_dir}/${name}.vol ${fixture_dir}/${name}_volume.cpp)
endforeach()
add_custom_command(OUTPUT ${outs}
  COMMAND volc --out ${fixture_dir} --table codetable ${pair}
  DEPENDS volc ${pair}
  COMMENT "Compiling the scenarios' test volumes vexlo1 and vexlo2" VERBATIM)
list(APPEND fixture_outputs ${outs})
foreach(name viewone viewmenu viewlink viewlong)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/volumes/${name}.txt)
  set(outs ${fixture_dir}/${name}.vol ${fixture_dir}/${name}_volume.cpp ${fixture_dir}/${name}_codes.bin
           ${fixture_dir}/${name}_codes.cpp)
  add_custom_command(OUTPUT ${outs}
    COMMAND volc --out ${fixture_dir} --table ${name}_codes --name ${name} ${source}
    DEPENDS volc ${source}
    COMMENT "Compiling the scenarios' test volume ${name}" VERBATIM)
  list(APPEND fixture_outputs ${outs})
endforeach()
add_custom_target(fixture_volumes DEPENDS ${fixture_outputs})

set(fixture_exes "")
foreach(name vexlo1 vexlo2)
  string(TOUPPER ${name} upper)
  e2e_viewer(${name} ${upper}.EXE ${fixture_dir}/${name}.vol
             ${fixture_dir}/${name}_volume.cpp ${fixture_dir}/codetable.cpp)
  list(APPEND fixture_exes --exe ${upper}.EXE=${fixture_dir}/${upper}.EXE)
endforeach()
foreach(name viewone viewmenu viewlink viewlong)
  string(TOUPPER ${name} upper)
  e2e_viewer(${name} ${upper}.EXE ${fixture_dir}/${name}.vol
             ${fixture_dir}/${name}_volume.cpp ${fixture_dir}/${name}_codes.cpp)
  # The test volumes of their own serve every scenario, ship_* too.
  list(APPEND rig_exes --exe ${upper}.EXE=${fixture_dir}/${upper}.EXE)
endforeach()
