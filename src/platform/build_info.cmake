# vellomar_build_info(<target> <template> <output>): a target that writes
# <output> from <template> at every build, with the version and the commit
# checked out at that moment (@VELLOMAR_BUILD_ID@), so each build of a new
# commit shows its own id. The file is rewritten only when its text changes.
function(vellomar_build_info target template output)
  find_package(Git QUIET)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DPROJECT_VERSION=${PROJECT_VERSION} -DTEMPLATE=${template} -DOUTPUT=${output}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write_build_info.cmake
    BYPRODUCTS ${output}
    VERBATIM)
endfunction()
