# The public keys the update check trusts, compiled into the program as the resource
# UPDATE_KEYS: each key's DER SubjectPublicKeyInfo (P-256), back to back.
# QLM_UPDATE_TEST_KEY adds a throwaway key made for this build folder; the tests sign their
# feeds with its private half (update-key/private.pem), so no secret is ever needed to test.
# A release is built with it off.
option(QLM_UPDATE_TEST_KEY "Also trust a throwaway key made for this build (for tests)" OFF)
set(QLM_UPDATE_PUBLIC_KEYS "${PROJECT_SOURCE_DIR}/packaging/update_key.pem"
    CACHE STRING "PEM files of the public keys updates must be signed with")
find_program(QLM_OPENSSL openssl REQUIRED)

set(QLM_UPDATE_KEY_DIR ${CMAKE_BINARY_DIR}/update-key)
file(MAKE_DIRECTORY ${QLM_UPDATE_KEY_DIR})
set(_pems ${QLM_UPDATE_PUBLIC_KEYS})
if(QLM_UPDATE_TEST_KEY)
  if(NOT EXISTS ${QLM_UPDATE_KEY_DIR}/private.pem)
    execute_process(COMMAND ${QLM_OPENSSL} ecparam -name prime256v1 -genkey -noout
                            -out ${QLM_UPDATE_KEY_DIR}/private.pem
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "openssl could not make the test update key")
    endif()
  endif()
  execute_process(COMMAND ${QLM_OPENSSL} ec -in ${QLM_UPDATE_KEY_DIR}/private.pem -pubout
                          -out ${QLM_UPDATE_KEY_DIR}/public.pem
                  RESULT_VARIABLE _rc ERROR_QUIET)
  list(APPEND _pems ${QLM_UPDATE_KEY_DIR}/public.pem)
endif()

set(_ders)
set(_i 0)
foreach(_pem ${_pems})
  set(_der ${QLM_UPDATE_KEY_DIR}/key${_i}.der)
  execute_process(COMMAND ${QLM_OPENSSL} pkey -pubin -in ${_pem} -outform DER -out ${_der}
                  RESULT_VARIABLE _rc ERROR_QUIET)
  file(SIZE ${_der} _size)
  if(NOT _rc EQUAL 0 OR NOT _size EQUAL 91)
    message(FATAL_ERROR "${_pem} is not a P-256 public key")
  endif()
  list(APPEND _ders ${_der})
  math(EXPR _i "${_i} + 1")
endforeach()
set(QLM_UPDATE_KEYS_FILE ${QLM_UPDATE_KEY_DIR}/update_keys.der)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${_ders} OUTPUT_FILE ${QLM_UPDATE_KEYS_FILE})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pems})
if(NOT WIN32)
  # The headless build reads its resources from the art folder.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/art)
  file(COPY_FILE ${QLM_UPDATE_KEYS_FILE} ${CMAKE_BINARY_DIR}/art/update_keys.bin)
endif()
