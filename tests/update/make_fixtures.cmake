# cmake -DOUT=<folder> -DKEY=<private.pem> -DOPENSSL=<openssl> -P make_fixtures.cmake
# Signed feeds for the update tests. Their files live at http://updates.test/ (the tests reach
# it through the local service acting as the proxy), so no port needs to be known here.
file(MAKE_DIRECTORY ${OUT})
# Larger than the file hash's buffer (1 MiB): a hash of only its first part differs.
string(REPEAT "Quillmar update payload 0123456789abcdef\n" 30000 _payload)
file(WRITE ${OUT}/payload.bin "${_payload}")
file(SIZE ${OUT}/payload.bin _size)
file(SHA256 ${OUT}/payload.bin _hash)
set(_zero "0000000000000000000000000000000000000000000000000000000000000000")

# A portable release as the packaging writes it (deflated), with the user's config.ini beside
# the program. The feeds name it with its own size and hash: a check against the installer's
# would fail.
set(_release ${OUT}/release)
file(REMOVE_RECURSE ${_release})
file(MAKE_DIRECTORY ${_release}/Quillmar/Languages)
string(REPEAT "new program " 5000 _program)
file(WRITE ${_release}/Quillmar/VelmoDownloader.exe "${_program}")
file(WRITE ${_release}/Quillmar/Glimtip.exe "new glimtip")
file(WRITE ${_release}/Quillmar/Languages/English.ini "[Lang]\nnew English\n")
file(WRITE ${_release}/Quillmar/config.ini "")
file(WRITE ${_release}/Quillmar/notes.txt "not ours")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/portable.zip --format=zip Quillmar
                WORKING_DIRECTORY ${_release} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "could not pack the portable fixture")
endif()
file(SIZE ${OUT}/portable.zip _psize)
file(SHA256 ${OUT}/portable.zip _phash)

# Dated now (the fixtures are made again at every build): "expired" was signed 40 days ago for
# 30 days.
function(utc_time out offset)
  execute_process(COMMAND date -u -d "${offset}" +%Y-%m-%dT%H:%M:%SZ OUTPUT_VARIABLE _t
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "date could not tell the time")
  endif()
  set(${out} ${_t} PARENT_SCOPE)
endfunction()
utc_time(_signed "now")
utc_time(_expires "30 days")
utc_time(_old_signed "40 days ago")
utc_time(_old_expires "10 days ago")

function(feed name version size hash)
  if(name STREQUAL "expired")
    set(_dates "Signed=${_old_signed}\nExpires=${_old_expires}\n")
  else()
    set(_dates "Signed=${_signed}\nExpires=${_expires}\n")
  endif()
  file(WRITE ${OUT}/${name}.txt
"# test feed\nVersion=${version}\n${_dates}\
InstallerURL=http://updates.test/files/setup.exe\nInstallerSize=${size}\nInstallerSHA256=${hash}\n\
PortableURL=http://updates.test/files/portable.zip\nPortableSize=${_psize}\nPortableSHA256=${_phash}\n\
Note=Faster downloads.\nNote=Fixes.\n")
  execute_process(COMMAND ${OPENSSL} dgst -sha256 -sign ${KEY} -out ${OUT}/${name}.txt.sig
                          ${OUT}/${name}.txt RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "openssl could not sign ${name}")
  endif()
endfunction()

feed(newer 9.0.0 ${_size} ${_hash})
feed(older 0.9.0 ${_size} ${_hash})
feed(badhash 9.0.0 ${_size} ${_zero})
math(EXPR _more "${_size} + 1")
feed(badsize 9.0.0 ${_more} ${_hash})
feed(expired 9.0.0 ${_size} ${_hash})
# The newest feed signed by a key the program does not know.
if(NOT EXISTS ${OUT}/other.pem)
  execute_process(COMMAND ${OPENSSL} ecparam -name prime256v1 -genkey -noout -out ${OUT}/other.pem)
endif()
execute_process(COMMAND ${OPENSSL} dgst -sha256 -sign ${OUT}/other.pem
                        -out ${OUT}/newer.txt.other-sig ${OUT}/newer.txt)

