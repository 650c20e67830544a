# Writes the header that names the kit's proxy by its SHA-256, for aiconfig doctor (cmake -P):
#   cmake -DPROXY=path/Ostrel_Dll.dll -DOUT=proxy_hash.h -P cmake/proxy_hash.cmake
#   cmake -DHASH=<64 hex digits or empty> -DOUT=proxy_hash.h -P cmake/proxy_hash.cmake
# The Windows builds take the hash of their own proxy; the native release build is given the
# 32-bit build's (cmake/release.cmake), and other native builds know none.
if(DEFINED PROXY)
  file(SHA256 ${PROXY} HASH)
endif()
if(NOT "${HASH}" STREQUAL "" AND NOT HASH MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "proxy_hash: '${HASH}' is not a SHA-256 in lower-case hex")
endif()
set(text "// Made by cmake/proxy_hash.cmake.\n#define KIT_PROXY_SHA256 \"${HASH}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
