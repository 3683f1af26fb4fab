# Reads src/mexfiles.mk, the one list of the MEX-files and their sources
# (see its head for the format), into variables of the calling scope:
#
#   SELVANE_MEXFILES                the MEX-files' names
#   SELVANE_<name>_SOURCES          its sources, full paths, patterns expanded
#   SELVANE_<name>_FOLDER           . or private
#   SELVANE_<name>_LIBRARIES        its extra libraries (-l names, without -l)
#   SELVANE_<name>_BUILDS32         ON or OFF
#   SELVANE_LIBRARY_SOURCES         the sources of the selvanecore library
#
# CMake configures again when the list changes, and when a folder that a
# pattern names gains or loses a source.
macro(selvane_read_mexfiles file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} selvane_lines)
  foreach(line IN LISTS selvane_lines)
    if(line MATCHES "^[ \t]*(#.*)?$")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9_.]+)[ \t]*=[ \t]*(.*)$")
      message(FATAL_ERROR "${file}: not an assignment: ${line}")
    endif()
    set(selvane_name ${CMAKE_MATCH_1})
    set(selvane_value "${CMAKE_MATCH_2}")
    while(selvane_value MATCHES "\\$\\(([A-Za-z0-9_.]+)\\)")
      set(selvane_ref ${CMAKE_MATCH_1})
      if(NOT DEFINED selvane_mk_${selvane_ref})
        message(FATAL_ERROR "${file}: $(${selvane_ref}) used before it is assigned")
      endif()
      string(REPLACE "$(${selvane_ref})" "${selvane_mk_${selvane_ref}}" selvane_value "${selvane_value}")
    endwhile()
    string(STRIP "${selvane_value}" selvane_mk_${selvane_name})
  endforeach()

  # Words of an assignment as source paths under src/, patterns expanded.
  function(selvane_mk_sources out words)
    separate_arguments(words UNIX_COMMAND "${words}")
    set(paths)
    foreach(w IN LISTS words)
      if(w MATCHES "[*?]")
        file(GLOB found CONFIGURE_DEPENDS ${SELVANE_SOURCE_DIR}/${w})
        list(APPEND paths ${found})
      else()
        if(NOT EXISTS ${SELVANE_SOURCE_DIR}/${w})
          message(FATAL_ERROR "src/mexfiles.mk names src/${w}, which does not exist")
        endif()
        list(APPEND paths ${SELVANE_SOURCE_DIR}/${w})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES paths)
    set(${out} ${paths} PARENT_SCOPE)
  endfunction()

  separate_arguments(SELVANE_MEXFILES UNIX_COMMAND "${selvane_mk_mexfiles}")
  foreach(m IN LISTS SELVANE_MEXFILES)
    if(NOT selvane_mk_${m}.sources)
      message(FATAL_ERROR "src/mexfiles.mk: ${m}.sources is missing")
    endif()
    selvane_mk_sources(SELVANE_${m}_SOURCES "${selvane_mk_${m}.sources}")
    set(SELVANE_${m}_FOLDER "${selvane_mk_${m}.folder}")
    if(NOT SELVANE_${m}_FOLDER MATCHES "^(\\.|private)$")
      message(FATAL_ERROR "src/mexfiles.mk: ${m}.folder is neither . nor private")
    endif()
    separate_arguments(SELVANE_${m}_LIBRARIES UNIX_COMMAND "${selvane_mk_${m}.libraries}")
    if(selvane_mk_${m}.builds32 STREQUAL "yes")
      set(SELVANE_${m}_BUILDS32 ON)
    elseif(selvane_mk_${m}.builds32 STREQUAL "no")
      set(SELVANE_${m}_BUILDS32 OFF)
    else()
      message(FATAL_ERROR "src/mexfiles.mk: ${m}.builds32 is neither yes nor no")
    endif()
  endforeach()
  selvane_mk_sources(SELVANE_LIBRARY_SOURCES "${selvane_mk_library}")
endmacro()
