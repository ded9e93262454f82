# The transport stream tests decode captures with libdvbpsi.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DVBPSI REQUIRED IMPORTED_TARGET libdvbpsi)
foreach(t ${FOLDER_TEST_TARGETS})
  target_link_libraries(${t} PRIVATE PkgConfig::DVBPSI)
endforeach()
