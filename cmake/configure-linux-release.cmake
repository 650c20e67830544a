# Configures the linux-release preset (cmake -P, from target package of the win32 build) with the
# SHA-256 of the 32-bit proxy, so that the native aiconfig's doctor knows the proxy of its own
# release:
#   cmake -DPROXY=build/win32/proxy/Ostrel_Dll.dll -DSOURCE=. -P cmake/configure-linux-release.cmake
file(SHA256 ${PROXY} hash)
# Without a compiler cache, as the win32 build of the release (scripts/release.sh).
execute_process(COMMAND ${CMAKE_COMMAND} --preset linux-release -DKIT_PROXY_SHA256=${hash}
                        -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=
                WORKING_DIRECTORY ${SOURCE} COMMAND_ERROR_IS_FATAL ANY)
