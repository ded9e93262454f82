# The transport stream tests decode captures with libdvbpsi; the test card tests read the built clips.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DVBPSI REQUIRED IMPORTED_TARGET libdvbpsi)
foreach(t ${FOLDER_TEST_TARGETS})
  target_link_libraries(${t} PRIVATE PkgConfig::DVBPSI)
  add_dependencies(${t} program_data)
endforeach()
# The PSI/SI analyser (tools/tsreport) is tested on the generator's streams.
foreach(t ${FOLDER_TEST_TARGETS})
  target_link_libraries(${t} PRIVATE tsreport_analysis)
endforeach()
