# The viewer over the suite's own test volumes (volumes/ of this folder),
# built as fixture/VEXLO1.EXE and fixture/VEXLO2.EXE: the scenarios run
# these, so that what they expect on the screen does not depend on the
# shipped manuscripts. Scenarios named ship_* run the shipped deliverables.
set(fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixture)
file(MAKE_DIRECTORY ${fixture_dir})
set(fixture_sources ${CMAKE_CURRENT_SOURCE_DIR}/volumes/vexlo1.txt ${CMAKE_CURRENT_SOURCE_DIR}/volumes/vexlo2.txt)
set(fixture_outputs "")
foreach(name vexlo1 vexlo2)
  list(APPEND fixture_outputs ${fixture_dir}/${name}.vol ${fixture_dir}/${name}_volume.cpp)
endforeach()
list(APPEND fixture_outputs ${fixture_dir}/codetable.bin ${fixture_dir}/codetable.cpp)
add_custom_command(OUTPUT ${fixture_outputs}
  COMMAND volc --out ${fixture_dir} --table codetable ${fixture_sources}
  DEPENDS volc ${fixture_sources}
  COMMENT "Compiling the scenarios' test volumes"
  VERBATIM)
add_custom_target(fixture_volumes DEPENDS ${fixture_outputs})
set(fixture_exes "")
foreach(name vexlo1 vexlo2)
  string(TOUPPER ${name} upper)
  vexlo_dos_library(fixture_${name}_objects ${CMAKE_SOURCE_DIR}/app/MainProgram.cpp
                    ${fixture_dir}/${name}_volume.cpp ${fixture_dir}/codetable.cpp)
  add_dependencies(fixture_${name}_objects fixture_volumes)
  vexlo_dos_executable(fixture_${name}_dos OUTPUT fixture/${upper}.EXE
    OBJECTS vexlo_runtime_dos vexlo_machine_dos vexlo_toolkit_dos vexlo_viewer_dos vexlo_launcher_dos
            fixture_${name}_objects
    FARDATA ${fixture_dir}/${name}.vol
    DEPENDS fixture_volumes)
  add_dependencies(vexlo_e2e_rig fixture_${name}_dos)
  list(APPEND fixture_exes --exe ${upper}.EXE=${fixture_dir}/${upper}.EXE)
endforeach()
