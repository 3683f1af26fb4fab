# selvane_add_mexfile(<target> SUFFIX <suffix> LIBRARIES <host libraries...>)
#
# One MEX-file from the module's sources: selvane<suffix> in the top build
# folder, linked against the given host libraries, the system math library
# and the threads library, exporting only what the version script lets out
# (mexFunction and mexVersion, node MEX).  --no-as-needed makes the file record every host
# library it is linked against, as the host expects to find them, whether or
# not the module itself calls into each.  Flags such as -m32 come with the
# libraries (as their interface options).
function(selvane_add_mexfile target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX" "LIBRARIES")
  add_library(${target} MODULE ${SELVANE_SOURCES})
  target_include_directories(${target} PRIVATE ${SELVANE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME selvane PREFIX "" SUFFIX ${arg_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    LINK_DEPENDS ${SELVANE_MAP})
  target_link_options(${target} PRIVATE -Wl,--no-as-needed
    -Wl,--version-script=${SELVANE_MAP} -Wl,--no-undefined)
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} m Threads::Threads)
endfunction()
