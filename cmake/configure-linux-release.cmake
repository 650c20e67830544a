# Configures the linux-release preset (cmake -P, from target package of the win32 build) with the
# SHA-256 of the 32-bit proxy, so that the native aiconfig's doctor knows the proxy of its own
# release:
#   cmake -DPROXY=build/win32/proxy/Ostrel_Dll.dll -DSOURCE=. -P cmake/configure-linux-release.cmake
file(SHA256 ${PROXY} hash)
execute_process(COMMAND ${CMAKE_COMMAND} --preset linux-release -DKIT_PROXY_SHA256=${hash}
                WORKING_DIRECTORY ${SOURCE} COMMAND_ERROR_IS_FATAL ANY)
