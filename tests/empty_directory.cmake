# cmake -DDIRECTORY=D -P empty_directory.cmake: D exists and holds nothing.
if(NOT DIRECTORY)
  message(FATAL_ERROR "empty_directory.cmake needs -DDIRECTORY=D")
endif()
file(REMOVE_RECURSE "${DIRECTORY}")
file(MAKE_DIRECTORY "${DIRECTORY}")
