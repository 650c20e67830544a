# Builds that anyone can repeat byte for byte: the same commit gives the same files whatever
# folder it is built in and whenever.
#  - Source and build folders are written as relative names wherever the compiler would record
#    them (__FILE__ in assertions, debugging records): both maps, the build folder's last, so
#    either way no absolute path of this machine is left.
#  - The PE linker stamps the time of linking into the file header and the export directory
#    unless told not to.
foreach(lang C CXX ASM)
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:${lang}>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
    "$<$<COMPILE_LANGUAGE:${lang}>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
endforeach()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
