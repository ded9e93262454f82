# The transport stream tests decode captures with libdvbpsi.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DVBPSI REQUIRED IMPORTED_TARGET libdvbpsi)
target_link_libraries(test_${name} PRIVATE PkgConfig::DVBPSI)
add_dependencies(test_${name} program_data)  # the built test card clips
