# Run at build time by the target vellomar_build_info() makes.
set(VELLOMAR_BUILD_ID "—")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE git_short_hash OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(git_result EQUAL 0 AND git_short_hash MATCHES "^[0-9a-f]+$")
    set(VELLOMAR_BUILD_ID ${git_short_hash})
  endif()
endif()
# Leaves the file as it is when nothing changed, so nothing is rebuilt.
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
