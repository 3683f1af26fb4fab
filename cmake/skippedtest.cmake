# selvane_skipped_test(<name> <labels> <reason>)
#
# A test that stands for a group this build cannot run (a tool or library
# missing): it prints the reason and exits 77, which ctest reports as
# skipped (SKIP_RETURN_CODE) rather than leaving the group out unseen.
function(selvane_skipped_test name labels reason)
  if(NOT SELVANE_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND sh -c "echo 'skipped: ${reason}'; exit 77")
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" SKIP_RETURN_CODE 77)
endfunction()
