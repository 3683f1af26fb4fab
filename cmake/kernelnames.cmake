# Reads the kernels' names from their one list, the table of
# src/kernels/kernelnames.h (one kernel a line), into
#   SELVANE_KERNELS            every kernel's name, as SELVANE_KERNEL takes it
#   SELVANE_OPTIONAL_KERNELS   those that some x86-64 CPUs lack (with a check
#                              of the CPU), whose tests run under cpuhas
set(selvane_kernelnames_h ${SELVANE_SOURCE_DIR}/kernels/kernelnames.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${selvane_kernelnames_h})
file(STRINGS ${selvane_kernelnames_h} selvane_kernel_lines REGEX "^ *{kernel::")
set(SELVANE_KERNELS)
set(SELVANE_OPTIONAL_KERNELS)
foreach(line IN LISTS selvane_kernel_lines)
  if(NOT line MATCHES "^ *{kernel::[a-z0-9_]+, \"([a-z0-9_]+)\", \"[^\"]*\", [0-9]+, ([a-z0-9_]+),")
    message(FATAL_ERROR "kernels/kernelnames.h: a line of the table that cannot be read: ${line}")
  endif()
  list(APPEND SELVANE_KERNELS ${CMAKE_MATCH_1})
  if(NOT CMAKE_MATCH_2 STREQUAL "nullptr")
    list(APPEND SELVANE_OPTIONAL_KERNELS ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT SELVANE_KERNELS)
  message(FATAL_ERROR "kernels/kernelnames.h: no kernel found in the table")
endif()
set(SELVANE_BASELINE_KERNELS ${SELVANE_KERNELS})
list(REMOVE_ITEM SELVANE_BASELINE_KERNELS ${SELVANE_OPTIONAL_KERNELS})
