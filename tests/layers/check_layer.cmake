# cmake -DBUILD_DIR=... -DLIBRARY=... -DREACHES=TARGET -DREFUSES=TARGET=HEADER,... -P check_layer.cmake
# Passes when TARGET (headers of the library's own layer and those below) builds, and every
# TARGET of REFUSES fails with the compiler saying that its HEADER is out of reach. The compiler
# speaks C, so that its message reads as expected whatever the locale.
function(build target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

build(${REACHES} result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} cannot include the headers of its own layer and those below:\n${output}")
endif()
message(STATUS "${LIBRARY} reaches its own layer and those below")

string(REPLACE "," ";" refuses "${REFUSES}")
set(failures)
foreach(entry IN LISTS refuses)
  string(REGEX REPLACE "=.*" "" target "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" header "${entry}")
  build(${target} result output)
  string(FIND "${output}" "${header}: No such file or directory" at)
  if(result EQUAL 0)
    list(APPEND failures "${LIBRARY} includes ${header} from above its layer, and it builds")
  elseif(at EQUAL -1)
    list(APPEND failures "${target} failed for another reason than the missing ${header}:\n${output}")
  else()
    message(STATUS "${LIBRARY} does not reach ${header}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
