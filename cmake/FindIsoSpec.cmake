# Finds IsoSpec (Debian's libisospec++-dev) and defines IsoSpec::IsoSpec.
# The package's own CMake files print a garbled status line ("Found Found
# IsoSpec++_LIBRARY: " with no path), so the library is looked up here.
find_path(IsoSpec_INCLUDE_DIR IsoSpec++/isoSpec++.h)
find_library(IsoSpec_LIBRARY NAMES IsoSpec++)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(IsoSpec REQUIRED_VARS IsoSpec_LIBRARY IsoSpec_INCLUDE_DIR)
mark_as_advanced(IsoSpec_INCLUDE_DIR IsoSpec_LIBRARY)

if(IsoSpec_FOUND AND NOT TARGET IsoSpec::IsoSpec)
  add_library(IsoSpec::IsoSpec UNKNOWN IMPORTED)
  set_target_properties(IsoSpec::IsoSpec PROPERTIES
    IMPORTED_LOCATION "${IsoSpec_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${IsoSpec_INCLUDE_DIR}")
endif()
