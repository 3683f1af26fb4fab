# selvane_add_mexfile(<target> [NAME <name>] SUFFIX <suffix> [SOURCES <sources...>]
#                     [DIRECTORY <folder>] LIBRARIES <host libraries...>)
#
# One MEX-file from the module's sources (SELVANE_SOURCES, the selvane
# gateway, unless SOURCES says otherwise): <name><suffix> (name selvane by
# default) in the top build folder (or DIRECTORY), linked against the given host
# libraries, the system math library and the threads library, exporting
# only what the version script lets out (mexFunction and mexVersion, node
# MEX).  --no-as-needed makes the file record every host library it is
# linked against, as the host expects to find them, whether or not the
# module itself calls into each.  Flags such as -m32 come with the
# libraries (as their interface options).
function(selvane_add_mexfile target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;SUFFIX;DIRECTORY" "SOURCES;LIBRARIES")
  if(NOT arg_NAME)
    set(arg_NAME selvane)
  endif()
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${PROJECT_BINARY_DIR})
  endif()
  if(NOT arg_SOURCES)
    set(arg_SOURCES ${SELVANE_SOURCES})
  endif()
  add_library(${target} MODULE ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${SELVANE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_NAME} PREFIX "" SUFFIX ${arg_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${arg_DIRECTORY}
    LINK_DEPENDS ${SELVANE_MAP})
  target_link_options(${target} PRIVATE -Wl,--no-as-needed
    -Wl,--version-script=${SELVANE_MAP} -Wl,--no-undefined)
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} m Threads::Threads)
endfunction()
