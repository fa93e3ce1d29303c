# cmake -DSOURCE=<file> -DTARGET=<file> -P CopyIfMissing.cmake
# Lays a default file into the program folder once: a file the user has since changed stays.
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
