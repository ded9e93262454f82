# The transport stream tests decode captures with libdvbpsi.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DVBPSI REQUIRED IMPORTED_TARGET libdvbpsi)
target_link_libraries(test_${name} PRIVATE PkgConfig::DVBPSI)
