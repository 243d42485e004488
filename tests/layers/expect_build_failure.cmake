# cmake -DBUILD_DIR=... -DTARGET=... -DMISSING=... -P expect_build_failure.cmake
# Passes when building TARGET fails and the compiler's message names the header MISSING.
# The compiler speaks C, so that its message reads as expected whatever the locale.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, but it includes ${MISSING} from above its layer")
endif()
string(FIND "${output}" "${MISSING}: No such file or directory" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed for another reason than the missing ${MISSING}:\n${output}")
endif()
message(STATUS "${TARGET} does not build: ${MISSING} is out of reach")
