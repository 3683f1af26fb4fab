# selvane_add_mexfile(<name> SUFFIX <suffix> LIBRARIES <host libraries...>)
#
# The MEX-file <name> of src/mexfiles.mk (its sources, folder and extra
# libraries from there, read by cmake/mexfiles.cmake), as the target
# <name>_<suffix without its dot>: <name><suffix> in the top build folder,
# or in its private/ when the list says so, linked against the given host
# libraries, its own extra libraries, the system math library and the
# threads library, exporting only what the version script lets out
# (mexFunction and mexVersion, node MEX).  --no-as-needed makes the file
# record every host library it is linked against, as the host expects to
# find them, whether or not the module itself calls into each.  Flags such
# as -m32 come with the libraries (as their interface options).
function(selvane_add_mexfile name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX" "LIBRARIES")
  string(REPLACE "." "" kind ${arg_SUFFIX})
  set(target ${name}_${kind})
  set(dir ${PROJECT_BINARY_DIR})
  if(NOT SELVANE_${name}_FOLDER STREQUAL ".")
    set(dir ${PROJECT_BINARY_DIR}/${SELVANE_${name}_FOLDER})
  endif()
  add_library(${target} MODULE ${SELVANE_${name}_SOURCES})
  target_include_directories(${target} PRIVATE ${SELVANE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ${arg_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    LINK_DEPENDS ${SELVANE_MAP})
  target_link_options(${target} PRIVATE -Wl,--no-as-needed
    -Wl,--version-script=${SELVANE_MAP} -Wl,--no-undefined)
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} ${SELVANE_${name}_LIBRARIES} m Threads::Threads)
endfunction()
