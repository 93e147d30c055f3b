# Imported targets for the C libraries, the same names in both builds:
#   qlm::pcre2 qlm::curl qlm::png qlm::jpeg qlm::zlib qlm::gtest (and qlm::freetype natively).
# Natively they come from Debian's -dev packages; for Windows from the static prefix that
# scripts/setup.sh builds (QLM_WIN_DEPS, see cmake/mingw-w64-x86_64.cmake).

if(WIN32)
  set(_mingw_root /usr/x86_64-w64-mingw32)
  function(qlm_static_lib name file)
    set(path "${QLM_WIN_DEPS}/lib/${file}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${path} is missing: run scripts/setup.sh")
    endif()
    # Static imported libraries (not bare paths), so that CMake orders each one before the
    # libraries it needs (libpng before zlib) on the link line.
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${path}")
    target_include_directories(${name} SYSTEM INTERFACE "${QLM_WIN_DEPS}/include")
  endfunction()

  add_library(qlm::zlib STATIC IMPORTED GLOBAL)
  set_target_properties(qlm::zlib PROPERTIES IMPORTED_LOCATION ${_mingw_root}/lib/libz.a)

  qlm_static_lib(qlm::pcre2 libpcre2-8.a)
  target_compile_definitions(qlm::pcre2 INTERFACE PCRE2_STATIC)

  qlm_static_lib(qlm::png libpng16.a)
  target_link_libraries(qlm::png INTERFACE qlm::zlib)

  qlm_static_lib(qlm::jpeg libjpeg.a)

  qlm_static_lib(qlm::curl libcurl.a)
  target_compile_definitions(qlm::curl INTERFACE CURL_STATICLIB)
  target_link_libraries(qlm::curl INTERFACE qlm::zlib ws2_32 crypt32 bcrypt secur32 iphlpapi
                                            wldap32 advapi32)

  if(QLM_BUILD_TESTS)
    find_package(GTest CONFIG REQUIRED PATHS "${QLM_WIN_DEPS}" NO_DEFAULT_PATH)
    add_library(qlm::gtest INTERFACE IMPORTED GLOBAL)
    target_link_libraries(qlm::gtest INTERFACE GTest::gtest GTest::gmock)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET GLOBAL libpcre2-8)
  find_package(CURL REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(ZLIB REQUIRED)
  find_package(Freetype REQUIRED)

  add_library(qlm::pcre2 ALIAS PkgConfig::PCRE2)
  add_library(qlm::curl ALIAS CURL::libcurl)
  add_library(qlm::png ALIAS PNG::PNG)
  add_library(qlm::jpeg ALIAS JPEG::JPEG)
  add_library(qlm::zlib ALIAS ZLIB::ZLIB)
  add_library(qlm::freetype ALIAS Freetype::Freetype)

  if(QLM_BUILD_TESTS)
    find_package(GTest REQUIRED)
    add_library(qlm::gtest INTERFACE IMPORTED GLOBAL)
    target_link_libraries(qlm::gtest INTERFACE GTest::gtest GTest::gmock)
  endif()
endif()
